#include "gui/app/TFSoftOptions.h"

#include "app/LanguageList.h"
#include "app/VersionCheck.h"
#include "gui/common/BusyWait.h"
#include "gui/common/FitText.h"
#include "gui/common/FlatButton.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QShowEvent>
#include <QTabWidget>

#include <algorithm>

namespace qx::gui
{

namespace
{
constexpr int kWidth = 509;
constexpr int kHeight = 373;
constexpr int kFlagSize = 48;

// Places of the six language slots: pictures and their labels, three per column.
constexpr int kFlagLeft[TFSoftOptions::kSlots] = {24, 26, 24, 254, 254, 254};
constexpr int kNameLeft[TFSoftOptions::kSlots] = {80, 80, 80, 310, 310, 310};
constexpr int kFlagTop[3] = {40, 94, 148};
constexpr int kNameTop[3] = {56, 110, 164};

// A flag picture as the language tab shows it: the colour of its bottom-left pixel is
// transparent, and a picture larger than its slot is scaled down to fit.
QPixmap flagPixmap(const std::string& path)
{
    QImage image(QString::fromStdString(path));
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(pixmap.createMaskFromColor(image.pixelColor(0, image.height() - 1), Qt::MaskInColor));
    if (pixmap.width() > kFlagSize || pixmap.height() > kFlagSize)
        pixmap = pixmap.scaled(kFlagSize, kFlagSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

QCheckBox* addCheckBox(QWidget* page, const char* name, int left, int top)
{
    auto* box = new QCheckBox(page);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(left, top, kWidth - left - 16, 19);
    return box;
}

FlatButton* addTextButton(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* button = new FlatButton(QString::fromLatin1(name), QString(), parent);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setGeometry(left, top, width, 25);
    return button;
}
} // namespace

TFSoftOptions::TFSoftOptions(Texts& texts, Preferences& preferences, const ProgramPaths& folders, Prompt& prompt,
                             QWidget* parent)
    : Retranslating<QDialog>(parent), m_texts(texts), m_preferences(preferences), m_folders(folders), m_prompt(prompt),
      m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      m_versionQuery(makerVersionQuery(Product::SW_Code, m_cancelQuery))
{
    setObjectName(QStringLiteral("TFSoftOptions"));
    applyWindowStyle(this);
    makeFixedDialog(this, kWidth, kHeight);

    m_title = new TitleBand(this);
    m_title->setGeometry(0, 0, kWidth, TitleBand::kHeight);
    m_title->setCode(qs(Product::SW_Code));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PC_Options"));
    m_tabs->setGeometry(0, TitleBand::kHeight, kWidth, kHeight - TitleBand::kHeight - ButtonBand::kHeight);

    // Tab 1: the language.
    m_tabLanguage = new QWidget;
    m_tabLanguage->setObjectName(QStringLiteral("TS_Language"));
    m_selLang = new QLabel(m_tabLanguage);
    m_selLang->setObjectName(QStringLiteral("L_Sel_Lang"));
    m_selLang->move(12, 11);
    for (int k = 0; k < kSlots; ++k) {
        const QString n = QString::number(k + 1);
        auto* flag = new QLabel(m_tabLanguage);
        flag->setObjectName(QStringLiteral("I_L") + n);
        flag->setGeometry(kFlagLeft[k], kFlagTop[k % 3], kFlagSize, kFlagSize);
        flag->setAlignment(Qt::AlignCenter);
        auto* name = new QLabel(m_tabLanguage);
        name->setObjectName(QStringLiteral("L_L") + n);
        name->setGeometry(kNameLeft[k], kNameTop[k % 3], 160, 17);
        for (QLabel* l : {flag, name}) {
            l->setCursor(Qt::PointingHandCursor);
            l->installEventFilter(this);
        }
        // The names take the focus too: Tab reaches a language, Space or Enter chooses it.
        name->setFocusPolicy(Qt::StrongFocus);
        name->setStyleSheet(QStringLiteral("QLabel:focus { border: 1px dotted #7090b0; }"));
        m_flags[static_cast<size_t>(k)] = flag;
        m_names[static_cast<size_t>(k)] = name;
    }
    m_pageLang = new QLabel(m_tabLanguage);
    m_pageLang->setObjectName(QStringLiteral("L_Page_Lang"));
    m_pageLang->move(220, 212);
    m_prev = addTextButton(m_tabLanguage, "Btn_Prev", 12, 204, 110);
    m_next = addTextButton(m_tabLanguage, "Btn_Next", 379, 205, 110);
    connect(m_prev, &QToolButton::clicked, this, [this] { Btn_NextClick(false); });
    connect(m_next, &QToolButton::clicked, this, [this] { Btn_NextClick(true); });

    // Tab 2: the connection options.
    m_tabConnection = new QWidget;
    m_tabConnection->setObjectName(QStringLiteral("TS_Con_Options"));
    m_enCon = addCheckBox(m_tabConnection, "CB_En_Con", 12, 16);
    m_update = addCheckBox(m_tabConnection, "CB_Update", 36, 47);
    m_checkUpdate = addTextButton(m_tabConnection, "Btn_Check_Update", 36, 78, 204);
    connect(m_checkUpdate, &QToolButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    m_checkResult = new QLabel(m_tabConnection);
    m_checkResult->setObjectName(QStringLiteral("LL_Check_Update"));
    m_checkResult->move(40, 120);
    m_checkResult->setOpenExternalLinks(false);
    m_checkResult->hide();
    connect(m_checkResult, &QLabel::linkActivated, this, &TFSoftOptions::LL_Check_UpdateLinkClick);

    // Tab 3: the table editing settings.
    m_tabSettings = new QWidget;
    m_tabSettings->setObjectName(QStringLiteral("TS_Soft_Settings"));
    m_jumpTable = addCheckBox(m_tabSettings, "CB_Soft_Set_Jump_Table", 12, 16);
    m_autoSize = addCheckBox(m_tabSettings, "CB_DoubleClick_Auto_Size", 12, 39);

    for (QCheckBox* box : {m_enCon, m_update, m_jumpTable, m_autoSize})
        connect(box, &QCheckBox::toggled, this, [this] { Update_CheckBox(); });

    m_tabs->addTab(m_tabLanguage, QString());
    m_tabs->addTab(m_tabConnection, QString());
    m_tabs->addTab(m_tabSettings, QString());

    auto* band = new ButtonBand(this);
    m_band = band;
    band->setGeometry(0, kHeight - ButtonBand::kHeight, kWidth, ButtonBand::kHeight);
    m_ok = band->addButton(QStringLiteral("Btn_OK"), QStringLiteral("ok"), kWidth - 16 - 110 - 8 - 110);
    m_cancel = band->addButton(QStringLiteral("Btn_Cancel"), QStringLiteral("cancel"), kWidth - 16 - 110);
    connect(m_ok, &QToolButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);

    Set_Lang();
}

TFSoftOptions::~TFSoftOptions()
{
    cancelVersionQuery();
    waitForBackground(m_checkThread);
}

void TFSoftOptions::Set_Lang()
{
    setWindowTitle(m_texts.text(TextId::OptionsCaption));
    m_title->setDescription(m_texts.text(TextId::OptionsDescription));
    m_tabs->setTabText(m_tabs->indexOf(m_tabLanguage), m_texts.text(TextId::OptionsLanguageTab));
    m_tabs->setTabText(m_tabs->indexOf(m_tabConnection), m_texts.text(TextId::OptionsConnectionTab));
    m_tabs->setTabText(m_tabs->indexOf(m_tabSettings), m_texts.text(TextId::OptionsSettingsTab));
    m_prev->setText(m_texts.text(TextId::OptionsPrevious));
    m_next->setText(m_texts.text(TextId::OptionsNext));
    m_enCon->setText(m_texts.text(TextId::OptionsEnableInternet));
    m_update->setText(m_texts.text(TextId::OptionsCheckUpdateAtStart));
    m_checkUpdate->setText(m_texts.text(TextId::OptionsCheckUpdateNow));
    m_ok->setText(m_texts.text(TextId::OptionsOk));
    m_cancel->setText(m_texts.text(TextId::OptionsCancel));
    m_jumpTable->setText(m_texts.text(TextId::OptionsEnterJumpsToNextField));
    m_autoSize->setText(m_texts.text(TextId::OptionsAutoSizeColumns));
    // The slots too: the built-in language's name is a text of the table.
    Update_Lang_Page(Show_Page);
    layOutForTexts();
    if (m_checkShown)
        showCheckResult(m_checkAnswer);
}

void TFSoftOptions::layOutForTexts()
{
    // Buttons take the width their captions need and check boxes their whole line; the window
    // grows when the design's width is not enough, and the buttons on the right keep their margin.
    m_checkUpdate->resize(fittedWidth(m_checkUpdate), m_checkUpdate->height());
    m_prev->resize(fittedWidth(m_prev), m_prev->height());
    m_next->resize(fittedWidth(m_next), m_next->height());
    int width = kWidth;
    for (QCheckBox* box : {m_enCon, m_update, m_jumpTable, m_autoSize})
        width = std::max(width, box->x() + box->sizeHint().width() + 16);
    width = std::max(width, m_checkUpdate->x() + m_checkUpdate->width() + 16);
    const int okWidth = fittedWidth(m_ok);
    const int cancelWidth = fittedWidth(m_cancel);
    width = std::max(width, 16 + okWidth + 8 + cancelWidth + 16);
    setFixedSize(width, kHeight);
    m_title->setGeometry(0, 0, width, TitleBand::kHeight);
    m_tabs->setGeometry(0, TitleBand::kHeight, width, kHeight - TitleBand::kHeight - ButtonBand::kHeight);
    m_band->setGeometry(0, kHeight - ButtonBand::kHeight, width, ButtonBand::kHeight);
    m_cancel->setGeometry(width - 16 - cancelWidth, 6, cancelWidth, m_cancel->height());
    m_ok->setGeometry(m_cancel->x() - 8 - okWidth, 6, okWidth, m_ok->height());
    m_next->move(width - 20 - m_next->width(), m_next->y());
    for (QCheckBox* box : {m_enCon, m_update, m_jumpTable, m_autoSize})
        box->resize(width - box->x() - 16, box->height());
}

QString TFSoftOptions::shownName(const std::string& language) const
{
    // The built-in texts are named by the text table, so a translation can call them as it likes.
    return language == kBuiltInLanguage ? m_texts.text(TextId::BuiltInLanguageName) : qs(language);
}

void TFSoftOptions::refreshLanguageLabels()
{
    m_selLang->setText(m_texts.text(TextId::OptionsSelectedLanguage) + shownName(Language_In_Use));
    m_selLang->adjustSize();
    m_pageLang->setText(
        qs(pageLabelText(m_texts.Text_Table, Show_Page, langPageCount(static_cast<int>(SL_Languages.size())))));
    m_pageLang->adjustSize();
}

void TFSoftOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFSoftOptions::FormShow()
{
    ++m_showing;
    Language_In_Use = m_preferences.Current_Language;
    Create_Lang_List();
    Update_CheckBox();
    m_checkShown = false;
    m_checkResult->hide();
    m_tabs->setCurrentWidget(m_tabLanguage);
    // The check boxes start from the preferences every time: a cancelled showing leaves nothing.
    m_enCon->setChecked(m_preferences.Enable_Internet);
    m_update->setChecked(m_preferences.Enable_Update);
    m_jumpTable->setChecked(m_preferences.Enable_Jump_Field_Tables);
    m_autoSize->setChecked(m_preferences.Double_Click_Auto_Size);
    Update_CheckBox();
    // The tabs are the first field: every showing starts there, not on the last button used.
    m_tabs->setFocus(Qt::OtherFocusReason);
}

void TFSoftOptions::Create_Lang_List()
{
    // The built-in texts are always there to go back to, with or without a file of their own.
    SL_Languages = withBuiltInLanguage(listLanguageFiles(m_folders.languageFolders()));
    Show_Page = 1;
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::Update_Lang_Page(int page)
{
    const LangPage shown = langPage(SL_Languages, page);
    refreshLanguageLabels();
    m_prev->setVisible(shown.prevVisible);
    m_next->setVisible(shown.nextVisible);
    for (int k = 0; k < kSlots; ++k) {
        QLabel* flag = m_flags[static_cast<size_t>(k)];
        QLabel* name = m_names[static_cast<size_t>(k)];
        if (k >= static_cast<int>(shown.names.size())) {
            flag->hide();
            name->hide();
            continue;
        }
        const std::string& language = shown.names[static_cast<size_t>(k)];
        name->setText(shownName(language));
        name->show();
        const std::string picture = flagPicture(m_folders.languageFolders(), language);
        const QPixmap pixmap = picture.empty() ? QPixmap() : flagPixmap(picture);
        flag->setPixmap(pixmap);
        flag->setVisible(!pixmap.isNull());
    }
}

void TFSoftOptions::Btn_NextClick(bool forward)
{
    Show_Page = turnLangPage(Show_Page, langPageCount(static_cast<int>(SL_Languages.size())), forward);
    Update_Lang_Page(Show_Page);
}

bool TFSoftOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)
            for (int k = 0; k < kSlots; ++k)
                if (watched == m_names[static_cast<size_t>(k)]) {
                    LangClick(k + 1);
                    return true;
                }
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int k = 0; k < kSlots; ++k) {
            if (watched == m_flags[static_cast<size_t>(k)] || watched == m_names[static_cast<size_t>(k)]) {
                LangClick(k + 1);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFSoftOptions::LangClick(int slot)
{
    const int index = langSlotIndex(static_cast<int>(SL_Languages.size()), Show_Page, slot);
    if (index < 0)
        return;
    const std::string chosen = languageName(SL_Languages[static_cast<size_t>(index)]);
    if (!m_prompt.question(this, m_texts.text(TextId::OptionsChangeLanguageFrom) + shownName(Language_In_Use) +
                                     m_texts.text(TextId::OptionsChangeLanguageTo) + shownName(chosen) +
                                     m_texts.text(TextId::OptionsChangeLanguageEnd)))
        return;
    // The new texts show at once; only OK makes the language the remembered one. A file gone
    // since the listing leaves the built-in texts, and then those are the language in use.
    Language_In_Use = chosen;
    showLanguage(Language_In_Use);
}

void TFSoftOptions::showLanguage(std::string& language)
{
    loadLanguage(m_texts.Text_Table, m_folders.languageFolders(), language);
    if (m_changeLanguage)
        m_changeLanguage();
    else
        Set_Lang();
    refreshLanguageLabels();
}

void TFSoftOptions::reject()
{
    // The texts on the screen go back to the remembered language; the preferences stay as they
    // were.
    if (Language_In_Use != m_preferences.Current_Language) {
        Language_In_Use = m_preferences.Current_Language;
        showLanguage(Language_In_Use);
        // A remembered file that is gone meanwhile leaves the built-in texts, as the next start would.
        m_preferences.Current_Language = Language_In_Use;
    }
    QDialog::reject();
}

void TFSoftOptions::Update_CheckBox()
{
    m_update->setEnabled(m_enCon->isChecked());
    // Asking by hand needs the internet connection only, not the check at every start.
    m_checkUpdate->setEnabled(m_enCon->isChecked() && !m_checkRunning);
}

void TFSoftOptions::Btn_Check_UpdateClick()
{
    if (m_checkRunning)
        return;
    m_checkRunning = true;
    Update_CheckBox();
    setCursor(Qt::BusyCursor);
    const int showing = m_showing;
    m_checkThread = runInBackground<VersionAnswer>(this, m_versionQuery, [this, showing](VersionAnswer answer) {
        m_checkRunning = false;
        unsetCursor();
        Update_CheckBox();
        // The answer belongs to a showing that has been closed meanwhile: nothing to show.
        if (showing == m_showing && isVisible())
            showCheckResult(answer);
        emit checkFinished();
    });
}

void TFSoftOptions::showCheckResult(VersionAnswer answer)
{
    m_checkShown = true;
    m_checkAnswer = answer;
    if (answer == VersionAnswer::Newer) {
        m_checkResult->setTextFormat(Qt::RichText);
        m_checkResult->setText(downloadLink(m_texts.text(TextId::OptionsNewVersionAvailable)));
        m_checkResult->setCursor(Qt::PointingHandCursor);
    } else {
        m_checkResult->setTextFormat(Qt::PlainText);
        // A service that could not be asked says so: "no update" would be a guess.
        m_checkResult->setText(m_texts.text(answer == VersionAnswer::Unreachable ? TextId::OptionsVersionUnreachable
                                                                                 : TextId::OptionsNoUpdateAvailable));
        m_checkResult->unsetCursor();
    }
    // The answer takes the lines it needs below the button, within the window's width.
    m_checkResult->setWordWrap(true);
    const int room = width() - m_checkResult->x() - 16;
    m_checkResult->resize(room, m_checkResult->heightForWidth(room));
    m_checkResult->show();
}

void TFSoftOptions::LL_Check_UpdateLinkClick(const QString& link)
{
    m_openUrl(QUrl(link));
}

VersionAnswer TFSoftOptions::Check_Version() const
{
    return m_versionQuery();
}

void TFSoftOptions::Btn_OKClick()
{
    m_preferences.Current_Language = Language_In_Use;
    m_preferences.Enable_Internet = m_enCon->isChecked();
    // Stored as checked even while the box is disabled.
    m_preferences.Enable_Update = m_update->isChecked();
    if (m_timerSwitch)
        m_timerSwitch(m_preferences.Enable_Internet && m_preferences.Enable_Update);
    m_preferences.Enable_Jump_Field_Tables = m_jumpTable->isChecked();
    m_preferences.Double_Click_Auto_Size = m_autoSize->isChecked();
    accept();
}

} // namespace qx::gui
