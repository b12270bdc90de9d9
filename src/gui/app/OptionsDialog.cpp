#include "gui/app/OptionsDialog.h"

#include "app/LanguageList.h"
#include "app/VersionCheck.h"
#include "gui/common/BusyWait.h"
#include "gui/common/ErrorHandler.h"
#include "gui/common/FitText.h"
#include "gui/common/FlatButton.h"
#include "gui/common/Prompt.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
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
// The size the dialog has at least; longer texts and larger fonts make it grow.
constexpr int kWidth = 509;
constexpr int kHeight = 373;
constexpr int kFlagSize = 48;
// Rows of language slots in each of the two columns.
constexpr int kSlotRows = 3;
// The narrowest a language's name, a text button and a button of the band are.
constexpr int kNameWidth = 160;
constexpr int kTextButtonWidth = 110;
constexpr int kCheckButtonWidth = 204;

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

QCheckBox* addCheckBox(QWidget* page, const char* name)
{
    auto* box = new QCheckBox(page);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

FlatButton* addTextButton(QWidget* parent, const char* name, int minimumWidth)
{
    auto* button = new FlatButton(QString::fromLatin1(name), QString(), parent);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(minimumWidth);
    return button;
}

// A page of the tabs with its margins, its controls one below the other.
QVBoxLayout* pageLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 12, 16, 12);
    layout->setSpacing(8);
    return layout;
}
} // namespace

OptionsDialog::OptionsDialog(Texts& texts, const Preferences& preferences, const ProgramPaths& folders, Prompt& prompt,
                             QWidget* parent)
    : Retranslating<QDialog>(parent), m_texts(texts), m_remembered(preferences), m_folders(folders), m_prompt(prompt),
      m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      m_versionQuery(makerVersionQuery(Product::kCode, m_cancelQuery))
{
    setObjectName(QStringLiteral("TFSoftOptions"));
    applyWindowStyle(this);
    makeFixedDialog(this, kWidth, kHeight);

    // The controls are made in the order of the keyboard's way through them.
    m_title = new TitleBand(this);
    m_title->setCode(qs(Product::kCode));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PC_Options"));
    m_tabs->setMinimumSize(kWidth, kHeight - TitleBand::kHeight - ButtonBand::kHeight);

    // The language tab: six slots of a flag and a name, three per column.
    m_tabLanguage = new QWidget;
    m_tabLanguage->setObjectName(QStringLiteral("TS_Language"));
    m_selectedLanguage = new QLabel(m_tabLanguage);
    m_selectedLanguage->setObjectName(QStringLiteral("L_Sel_Lang"));
    auto* slotGrid = new QGridLayout;
    slotGrid->setHorizontalSpacing(8);
    slotGrid->setVerticalSpacing(6);
    for (int k = 0; k < kSlots; ++k) {
        const QString n = QString::number(k + 1);
        auto* flag = new QLabel(m_tabLanguage);
        flag->setObjectName(QStringLiteral("I_L") + n);
        flag->setFixedSize(kFlagSize, kFlagSize);
        flag->setAlignment(Qt::AlignCenter);
        // The slot keeps its place when the picture is missing, so the names stay in line.
        QSizePolicy keepPlace = flag->sizePolicy();
        keepPlace.setRetainSizeWhenHidden(true);
        flag->setSizePolicy(keepPlace);
        auto* name = new QLabel(m_tabLanguage);
        name->setObjectName(QStringLiteral("L_L") + n);
        name->setMinimumWidth(kNameWidth);
        for (QLabel* l : {flag, name}) {
            l->setCursor(Qt::PointingHandCursor);
            l->installEventFilter(this);
        }
        // The names take the focus too: Tab reaches a language, Space or Enter chooses it.
        name->setFocusPolicy(Qt::StrongFocus);
        name->setStyleSheet(QStringLiteral("QLabel:focus { border: 1px dotted #7090b0; }"));
        const int row = k % kSlotRows;
        const int column = 2 * (k / kSlotRows);
        slotGrid->addWidget(flag, row, column);
        slotGrid->addWidget(name, row, column + 1);
        m_flags[static_cast<size_t>(k)] = flag;
        m_names[static_cast<size_t>(k)] = name;
    }
    slotGrid->setColumnStretch(1, 1);
    slotGrid->setColumnStretch(3, 1);
    m_pageNumber = new QLabel(m_tabLanguage);
    m_pageNumber->setObjectName(QStringLiteral("L_Page_Lang"));
    m_pageNumber->setAlignment(Qt::AlignCenter);
    m_prev = addTextButton(m_tabLanguage, "Btn_Prev", kTextButtonWidth);
    m_next = addTextButton(m_tabLanguage, "Btn_Next", kTextButtonWidth);
    // Previous and Next keep their places while hidden: the page number stays in the middle.
    for (FlatButton* b : {m_prev, m_next}) {
        QSizePolicy keepPlace = b->sizePolicy();
        keepPlace.setRetainSizeWhenHidden(true);
        b->setSizePolicy(keepPlace);
    }
    connect(m_prev, &QToolButton::clicked, this, [this] { turnPage(false); });
    connect(m_next, &QToolButton::clicked, this, [this] { turnPage(true); });
    auto* pages = new QHBoxLayout;
    pages->addWidget(m_prev);
    pages->addWidget(m_pageNumber, 1);
    pages->addWidget(m_next);
    QVBoxLayout* language = pageLayout(m_tabLanguage);
    language->addWidget(m_selectedLanguage);
    language->addLayout(slotGrid);
    language->addStretch(1);
    language->addLayout(pages);

    // The connection tab; what depends on the connection stands indented below it.
    m_tabConnection = new QWidget;
    m_tabConnection->setObjectName(QStringLiteral("TS_Con_Options"));
    m_internet = addCheckBox(m_tabConnection, "CB_En_Con");
    m_checkAtStart = addCheckBox(m_tabConnection, "CB_Update");
    m_checkNow = addTextButton(m_tabConnection, "Btn_Check_Update", kCheckButtonWidth);
    connect(m_checkNow, &QToolButton::clicked, this, &OptionsDialog::checkForUpdateNow);
    m_checkResult = new QLabel(m_tabConnection);
    m_checkResult->setObjectName(QStringLiteral("LL_Check_Update"));
    m_checkResult->setOpenExternalLinks(false);
    // The answer takes the lines it needs below the button, within the window's width.
    m_checkResult->setWordWrap(true);
    m_checkResult->hide();
    connect(m_checkResult, &QLabel::linkActivated, this, &OptionsDialog::openCheckResultLink);
    auto* dependent = new QVBoxLayout;
    dependent->setContentsMargins(24, 0, 0, 0);
    dependent->setSpacing(8);
    dependent->addWidget(m_checkAtStart);
    dependent->addWidget(m_checkNow, 0, Qt::AlignLeft);
    dependent->addWidget(m_checkResult);
    QVBoxLayout* connection = pageLayout(m_tabConnection);
    connection->addWidget(m_internet);
    connection->addLayout(dependent);
    connection->addStretch(1);

    // The settings tab: how the tables are edited.
    m_tabSettings = new QWidget;
    m_tabSettings->setObjectName(QStringLiteral("TS_Soft_Settings"));
    m_enterJumps = addCheckBox(m_tabSettings, "CB_Soft_Set_Jump_Table");
    m_autoSizeColumns = addCheckBox(m_tabSettings, "CB_DoubleClick_Auto_Size");
    QVBoxLayout* settings = pageLayout(m_tabSettings);
    settings->addWidget(m_enterJumps);
    settings->addWidget(m_autoSizeColumns);
    settings->addStretch(1);

    for (QCheckBox* box : {m_internet, m_checkAtStart, m_enterJumps, m_autoSizeColumns})
        connect(box, &QCheckBox::toggled, this, &OptionsDialog::updateEnabledStates);

    m_tabs->addTab(m_tabLanguage, QString());
    m_tabs->addTab(m_tabConnection, QString());
    m_tabs->addTab(m_tabSettings, QString());

    // OK and Cancel on the right of the band at the bottom.
    auto* band = new ButtonBand(this);
    band->addStretch();
    m_ok = band->addButton(QStringLiteral("Btn_OK"), QStringLiteral("ok"));
    m_cancel = band->addButton(QStringLiteral("Btn_Cancel"), QStringLiteral("cancel"));
    connect(m_ok, &QToolButton::clicked, this, &OptionsDialog::acceptChoices);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);

    // The window takes the size its texts need, never less than the design's, and follows them
    // when the language changes.
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->setSizeConstraint(QLayout::SetFixedSize);
    window->addWidget(m_title);
    window->addWidget(m_tabs, 1);
    window->addWidget(band);

    retranslate();
}

OptionsDialog::~OptionsDialog()
{
    cancelVersionQuery();
    waitForBackground(m_checkThread);
}

std::optional<Preferences> OptionsDialog::run()
{
    m_chosen.reset();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_chosen;
}

void OptionsDialog::retranslate()
{
    setWindowTitle(m_texts.text(TextId::OptionsCaption));
    m_title->setDescription(m_texts.text(TextId::OptionsDescription));
    m_tabs->setTabText(m_tabs->indexOf(m_tabLanguage), m_texts.text(TextId::OptionsLanguageTab));
    m_tabs->setTabText(m_tabs->indexOf(m_tabConnection), m_texts.text(TextId::OptionsConnectionTab));
    m_tabs->setTabText(m_tabs->indexOf(m_tabSettings), m_texts.text(TextId::OptionsSettingsTab));
    m_prev->setText(m_texts.text(TextId::OptionsPrevious));
    m_next->setText(m_texts.text(TextId::OptionsNext));
    m_internet->setText(m_texts.text(TextId::OptionsEnableInternet));
    m_checkAtStart->setText(m_texts.text(TextId::OptionsCheckUpdateAtStart));
    m_checkNow->setText(m_texts.text(TextId::OptionsCheckUpdateNow));
    m_ok->setText(m_texts.text(TextId::OptionsOk));
    m_cancel->setText(m_texts.text(TextId::OptionsCancel));
    m_enterJumps->setText(m_texts.text(TextId::OptionsEnterJumpsToNextField));
    m_autoSizeColumns->setText(m_texts.text(TextId::OptionsAutoSizeColumns));
    // The slots too: the built-in language's name is a text of the table.
    showLanguagePage();
    if (m_checkShown)
        showCheckResult(m_checkAnswer);
    // The window is wide enough for the title band's description with the band's margins of 16
    // pixels on either side, and for the caption in the frame's title bar.
    const int descriptionWidth = 16 + m_title->descriptionLabel()->sizeHint().width() + 16;
    m_title->setMinimumWidth(std::max(descriptionWidth, captionWidth(this)));
}

QString OptionsDialog::shownName(const std::string& language) const
{
    // The built-in texts are named by the text table, so a translation can call them as it likes.
    return language == kBuiltInLanguage ? m_texts.text(TextId::BuiltInLanguageName) : qs(language);
}

void OptionsDialog::refreshLanguageLabels()
{
    m_selectedLanguage->setText(qs(selectedLanguageText(m_texts.textTable, shownName(m_languageInUse).toStdString())));
    m_pageNumber->setText(
        qs(pageLabelText(m_texts.textTable, m_page, langPageCount(static_cast<int>(m_languages.size())))));
}

void OptionsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        startShowing();
}

void OptionsDialog::startShowing()
{
    ++m_showing;
    m_languageInUse = m_remembered.currentLanguage;
    listLanguages();
    m_checkShown = false;
    m_checkResult->hide();
    m_tabs->setCurrentWidget(m_tabLanguage);
    // The check boxes start from the preferences every time: a cancelled showing leaves nothing.
    m_internet->setChecked(m_remembered.enableInternet);
    m_checkAtStart->setChecked(m_remembered.enableUpdate);
    m_enterJumps->setChecked(m_remembered.enableJumpFieldTables);
    m_autoSizeColumns->setChecked(m_remembered.doubleClickAutoSize);
    updateEnabledStates();
    // The tabs are the first field: every showing starts there, not on the last button used.
    m_tabs->setFocus(Qt::OtherFocusReason);
}

void OptionsDialog::listLanguages()
{
    // The built-in texts are always there to go back to, with or without a file of their own; a
    // language folder that cannot be read is said, and the built-in language is offered alone.
    std::vector<std::string> files;
    guarded(m_prompt, this, [&] { files = listLanguageFiles(m_folders.languageFolders()); });
    m_languages = withBuiltInLanguage(std::move(files));
    m_page = 1;
    showLanguagePage();
}

void OptionsDialog::showLanguagePage()
{
    const LangPage shown = langPage(m_languages, m_page);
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
        flag->setAccessibleName(name->text());
        flag->setVisible(!pixmap.isNull());
    }
}

void OptionsDialog::turnPage(bool forward)
{
    m_page = turnLangPage(m_page, langPageCount(static_cast<int>(m_languages.size())), forward);
    showLanguagePage();
}

int OptionsDialog::slotOf(const QObject* object) const
{
    for (int k = 0; k < kSlots; ++k)
        if (object == m_flags[static_cast<size_t>(k)] || object == m_names[static_cast<size_t>(k)])
            return k + 1;
    return 0;
}

bool OptionsDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A name with the focus is chosen with Space or Enter, a flag or a name with a click.
    bool choose = false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        choose = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        choose = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    }
    if (const int slot = choose ? slotOf(watched) : 0) {
        chooseLanguageInSlot(slot);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void OptionsDialog::chooseLanguageInSlot(int slot)
{
    const int index = langSlotIndex(static_cast<int>(m_languages.size()), m_page, slot);
    if (index < 0)
        return;
    const std::string chosen = languageName(m_languages[static_cast<size_t>(index)]);
    if (!m_prompt.question(this, qs(languageQuestionText(m_texts.textTable, shownName(m_languageInUse).toStdString(),
                                                         shownName(chosen).toStdString()))))
        return;
    // The new texts show at once; only OK makes the language the remembered one. A file gone
    // since the listing leaves the built-in texts, and then those are the language in use.
    m_languageInUse = chosen;
    showLanguage(m_languageInUse);
}

void OptionsDialog::showLanguage(std::string& language)
{
    loadLanguage(m_texts.textTable, m_folders.languageFolders(), language);
    if (m_changeLanguage)
        m_changeLanguage();
    else
        retranslate();
    refreshLanguageLabels();
}

void OptionsDialog::reject()
{
    // The texts on the screen go back to the remembered language; the preferences stay as they
    // were. A remembered file that is gone meanwhile leaves the built-in texts, as the next start
    // would: languageShown names them then.
    if (m_languageInUse != m_remembered.currentLanguage) {
        m_languageInUse = m_remembered.currentLanguage;
        showLanguage(m_languageInUse);
    }
    QDialog::reject();
}

void OptionsDialog::updateEnabledStates()
{
    m_checkAtStart->setEnabled(m_internet->isChecked());
    // Asking by hand needs the internet connection only, not the check at every start.
    m_checkNow->setEnabled(m_internet->isChecked() && !m_checkRunning);
}

void OptionsDialog::checkForUpdateNow()
{
    if (m_checkRunning)
        return;
    m_checkRunning = true;
    updateEnabledStates();
    setCursor(Qt::BusyCursor);
    const int showing = m_showing;
    m_checkThread = runInBackground<VersionAnswer>(this, m_versionQuery, [this, showing](VersionAnswer answer) {
        m_checkRunning = false;
        unsetCursor();
        updateEnabledStates();
        // The answer belongs to a showing that has been closed meanwhile: nothing to show.
        if (showing == m_showing && isVisible())
            showCheckResult(answer);
        emit checkFinished();
    });
}

void OptionsDialog::showCheckResult(VersionAnswer answer)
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
    m_checkResult->show();
}

void OptionsDialog::openCheckResultLink(const QString& link)
{
    m_openUrl(QUrl(link));
}

void OptionsDialog::acceptChoices()
{
    // What the dialog does not edit is handed back as it came.
    Preferences chosen = m_remembered;
    chosen.currentLanguage = m_languageInUse;
    chosen.enableInternet = m_internet->isChecked();
    // Stored as checked even while the box is disabled.
    chosen.enableUpdate = m_checkAtStart->isChecked();
    chosen.enableJumpFieldTables = m_enterJumps->isChecked();
    chosen.doubleClickAutoSize = m_autoSizeColumns->isChecked();
    m_chosen = chosen;
    accept();
}

} // namespace qx::gui
