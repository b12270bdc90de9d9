#include "gui/app/TFOfficinaFirmWare.h"

#include "app/MakerUrls.h"
#include "app/Project.h"
#include "app/ProjectCheck.h"
#include "app/Settings.h"
#include "app/VersionCheck.h"
#include "common/Errors.h"
#include "common/Path.h"
#include "common/RealText.h"
#include "gui/app/StartProgram.h"
#include "gui/app/TFAbout.h"
#include "gui/app/TFNew_Project.h"
#include "gui/app/TFOpenConf.h"
#include "gui/app/TFSoftOptions.h"
#include "gui/comm/CreateGsdFile.h"
#include "gui/comm/TFParGen.h"
#include "gui/common/BusyWait.h"
#include "gui/common/ErrorHandler.h"
#include "gui/common/FitText.h"
#include "gui/common/FlatButton.h"
#include "gui/common/Prompt.h"
#include "gui/common/QtLanguage.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"
#include "gui/common/WindowArrangement.h"
#include "gui/eip/TFEtherNEtIP_EDS.h"
#include "gui/eip/TFEtherNetIP_Data_Seg.h"
#include "gui/eip/TFEtherNetIP_Master_Access.h"
#include "gui/image/TFBoot.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

namespace qx::gui
{

namespace
{
constexpr int kCreateBinTop = 288;
constexpr int kFirstCheckMs = 60000;    // the first version check, one minute after start-up
constexpr int kLaterChecksMs = 7200000; // then every two hours
const char* kCaption = "Trelmo - Configurator QX40917 - EtherNet/IP Master / PROFIBUS Slave ";

void greyText(QLabel* label)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, kGreyText);
    label->setPalette(p);
}
} // namespace

TFOfficinaFirmWare::TFOfficinaFirmWare(const QString& programFolder, Prompt& prompt, QWidget* parent)
    : TFOfficinaFirmWare(qx::ProgramFolders{programFolder.toStdString(), {}, true}, prompt, parent)
{
}

TFOfficinaFirmWare::TFOfficinaFirmWare(const qx::ProgramFolders& folders, Prompt& prompt, QWidget* parent)
    : Retranslating<QWidget>(parent), m_prompt(prompt),
      m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      m_versionQuery(makerVersionQuery(Product::SW_Code, m_cancelQuery))
{
    // The dialogs are created when they are opened, each with the parts of the state it uses.
    FormCreate(folders);
}

TFOfficinaFirmWare::~TFOfficinaFirmWare()
{
    // A version check still under way must not outlive the window it reports to; it is
    // cancelled rather than waited out.
    *m_cancelQuery = true;
    waitForBackground(m_updateCheck);
    m_prompt.setTexts(nullptr);
}

QLabel* TFOfficinaFirmWare::addLabel(const char* name, int left, int top, bool grey, bool bold)
{
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->move(left, top);
    if (grey)
        greyText(l);
    if (bold)
        l->setFont(verdanaPt(8, true));
    return l;
}

FlatButton* TFOfficinaFirmWare::addStepButton(const char* name, const char* icon, int left, int top)
{
    auto* b = new FlatButton(QString::fromLatin1(name), QString::fromLatin1(icon), this);
    b->setGeometry(left, top, 170, 36);
    connect(b, &QToolButton::clicked, this, [this, b] { Btn_Click(b); });
    return b;
}

void TFOfficinaFirmWare::FormCreate(const qx::ProgramFolders& folders)
{
    // The text table starts empty; the converter's controls at their places.
    setObjectName(QStringLiteral("TFOfficinaFirmWare"));
    applyWindowStyle(this);
    makeFixedDialog(this, 694, kCreateBinTop + 152);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* title = new TitleBand(this);
    m_titleBand = title;
    title->setGeometry(0, 0, 694, TitleBand::kHeight);
    auto* shape2 = new QFrame(this);
    m_shape2 = shape2;
    shape2->setObjectName(QStringLiteral("Shape2"));
    shape2->setGeometry(80, 70, 348, 36);
    shape2->setStyleSheet(QStringLiteral("QFrame#Shape2 { border: 1px solid silver; background: transparent; }"));
    m_nameConf = addLabel("L_Name_Conf", 87, 75, true, false);
    m_nameConfL2 = addLabel("L_Name_Conf_L2", 87, 88, true, false);
    m_begin = addLabel("L_Begin", 16, 84, true, true);
    const int stepTops[5] = {128, 172, 216, 260, 304};
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "L_Step_" + QByteArray::number(i + 1);
        m_steps[i] = addLabel(name.constData(), 16, stepTops[i], i == 0, i == 0);
    }
    m_info = new FlatButton(QStringLiteral("Btn_Info"), QStringLiteral("info"), this);
    m_opz = new FlatButton(QStringLiteral("Btn_Opz"), QStringLiteral("options"), this);
    m_close = new FlatButton(QStringLiteral("Btn_Close"), QStringLiteral("close"), this);
    int left = 516;
    for (FlatButton* b : {m_info, m_opz, m_close}) {
        b->setGeometry(left, 8, 50, 50);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(34, 34));
        connect(b, &QToolButton::clicked, this, [this, b] { Btn_Click(b); });
        left += 58;
    }
    m_new = addStepButton("Btn_New", "new", 80, 112);
    m_open = addStepButton("Btn_Open", "open", 258, 112);
    m_prmGen = addStepButton("Btn_Prm_Gen", "communication", 80, 156);
    m_eipAccess = addStepButton("Btn_EtherNetIP_Access", "network", 80, 200);
    m_gsd = addStepButton("Btn_PROFIBUS_GSD", "gsd", 80, 244);
    m_createBin = addStepButton("Btn_CreateBin", "update", 80, kCreateBinTop);

    m_trelmo = addLabel("L_Trelmo", 565, stepTops[4], true, true);
    m_trelmo->setText(QString::fromStdString(webAddressText(QX_MAKER_URL)));
    m_trelmo->adjustSize();
    // The address keeps its place unless it would run past the window's right edge.
    m_trelmo->move(std::min(565, 694 - 10 - m_trelmo->width()), stepTops[4]);
    m_trelmo->setCursor(Qt::PointingHandCursor);
    m_trelmo->installEventFilter(this);
    m_llUpdate = new QLabel(this);
    m_llUpdate->setObjectName(QStringLiteral("LL_Update"));
    m_llUpdate->setGeometry(208, 19, 294, 17);
    m_llUpdate->setTextFormat(Qt::RichText);
    m_llUpdate->setWordWrap(true); // a long translation takes a second line above the description
    m_llUpdate->setOpenExternalLinks(false);
    m_llUpdate->hide();
    connect(m_llUpdate, &QLabel::linkActivated, this, &TFOfficinaFirmWare::LL_UpdateLinkClick);
    m_timerUpdate = new QTimer(this);
    m_timerUpdate->setObjectName(QStringLiteral("Timer_Update"));
    m_timerUpdate->setInterval(kFirstCheckMs);
    connect(m_timerUpdate, &QTimer::timeout, this, &TFOfficinaFirmWare::Timer_UpdateTimer);
    auto* shape1 = new QFrame(this);
    m_shape1 = shape1;
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setGeometry(10, kCreateBinTop + 51, 674, 1);
    shape1->setStyleSheet(QStringLiteral("background: silver;"));

    // The program's folders, one level each; a failure is ignored here.
    m_state.folders = ProgramPaths::from(folders);
    const ProgramPaths& paths = m_state.folders;
    for (const std::filesystem::path& folder :
         {paths.layout.masterFolder(), paths.layout.projectsFolder(), paths.layout.languageFolder()}) {
        std::error_code ec;
        if (!directoryExists(folder))
            std::filesystem::create_directory(folder, ec);
    }
    m_state.texts.decimalSeparator = systemDecimalSeparator(QLocale::system().decimalPoint().at(0).toLatin1());

    // The settings file.
    m_state.project.Project_Name.clear();
    m_state.session.Last_Read_Back = true;
    Settings settings;
    try {
        settings = readSettingsFile(paths.layout.settingsFile());
    } catch (const std::exception& e) {
        // The file is moved aside before anything can write a new one over it, and the message
        // says where it went. The texts are the built-in ones: the language came from the file.
        QString message = QString::fromUtf8(e.what()) + QLatin1Char('\n');
        try {
            const std::filesystem::path kept = keepSettingsAside(paths.layout.settingsFile());
            message += qs(defaultEnglishText(TextId::SettingsKeptAside) + "\n\"" + pathToUtf8(kept) + "\"");
        } catch (const std::exception& notKept) {
            message += qs(defaultEnglishText(TextId::SettingsNotKeptAside) + "\n" + notKept.what());
        }
        m_prompt.error(nullptr, message);
        settings = Settings{};
    }
    m_state.applySettings(settings);

    // The version check runs only when both preferences allow it; the interval stays 60000 ms.
    if (m_state.preferences.versionCheck())
        m_timerUpdate->start();
    else
        m_timerUpdate->stop();

    // The product identity.
    setWindowTitle(QString::fromLatin1(kCaption));
    title->setCode(qs(Product::SW_Code));
    title->setDescription(qs(Product::SW_Desc));

    // The texts, those of the message boxes and Qt's own among them.
    loadLanguage(m_state.texts.Text_Table, paths.languageFolders(), m_state.preferences.Current_Language);
    m_prompt.setTexts(&m_state.texts);
    applyQtLanguage(m_state.texts);

    // The remembered project, when its folder still exists; otherwise none is open and the
    // name stays remembered.
    const std::string remembered = m_state.project.Project_Name;
    if (!remembered.empty() && directoryExists(projectFolder(paths.layout.projectsFolder(), remembered)))
        m_state.project.open(paths.layout.projectsFolder(), remembered);
    else
        m_state.project.close();

    // 10-12.
    Set_Lang();
    m_state.session.Copied_Row.clear();
    // The labels and the steps follow the project however it is opened.
    m_state.project.changed = [this] { refreshProjectLabels(); };
}

void TFOfficinaFirmWare::refreshProjectLabels()
{
    if (m_state.project.projectOpen()) {
        m_nameConf->setText(m_state.texts.text(TextId::MainOpenedConfiguration));
        m_nameConfL2->setText(qs(m_state.project.Project_Name));
    } else {
        m_nameConf->setText(m_state.texts.text(TextId::MainNoConfigurationOpened));
        m_nameConfL2->setText(m_state.texts.text(TextId::MainUseStep1ToOpenOrCreate));
    }
    m_nameConf->adjustSize();
    m_nameConfL2->adjustSize();
    refreshSteps();
    layOutForTexts();
}

void TFOfficinaFirmWare::refreshSteps()
{
    // The steps that work on a project wait for one, and their hints say how to get one.
    const bool open = m_state.project.projectOpen();
    const std::pair<FlatButton*, TextId> steps[] = {{m_prmGen, TextId::StepSetCommunicationHint},
                                                    {m_eipAccess, TextId::StepEtherNetIPAccessHint},
                                                    {m_gsd, TextId::StepProfibusGsdHint},
                                                    {m_createBin, TextId::StepUpdateDeviceHint}};
    for (const auto& [step, hint] : steps) {
        step->setEnabled(open);
        step->setToolTip(open ? m_state.texts.text(hint)
                              : m_state.texts.text(hint) + QLatin1Char('\n') +
                                    m_state.texts.text(TextId::StepNeedsProjectHint));
    }
}

void TFOfficinaFirmWare::layOutForTexts()
{
    // The design's places hold for the English texts; a longer translation moves the frame and the
    // step buttons right of the widest step label, widens the buttons and the frame to their
    // texts, and the window grows with them. Nothing is cut or shortened.
    int labelsRight = 0;
    for (QLabel* l : {m_begin, m_steps[0], m_steps[1], m_steps[2], m_steps[3], m_steps[4]})
        labelsRight = std::max(labelsRight, l->x() + l->width());
    const int left = std::max(80, labelsRight + 8);
    int right = fitRow({m_new, m_open}, left, 8);
    for (FlatButton* b : {m_prmGen, m_eipAccess, m_gsd, m_createBin}) {
        b->setGeometry(left, b->y(), fittedWidth(b), b->height());
        right = std::max(right, b->x() + b->width());
    }
    const int frameWidth = std::max(348, std::max(m_nameConf->width(), m_nameConfL2->width()) + 14);
    m_shape2->setGeometry(left, 70, frameWidth, 36);
    m_nameConf->move(left + 7, 75);
    m_nameConfL2->move(left + 7, 88);
    // The information, options and close buttons keep their distance from the frame.
    const int iconsLeft = std::max(516, left + frameWidth + 88);
    int x = iconsLeft;
    for (FlatButton* b : {m_info, m_opz, m_close}) {
        b->move(x, 8);
        x += 58;
    }
    const int width = std::max({694, x - 8 + 12, right + 12});
    // The link of a newer version between the title and the round buttons: one line as designed,
    // or two above the description.
    const int linkWidth = iconsLeft - 14 - 208;
    const int linkHeight = std::max(17, std::min(36, m_llUpdate->heightForWidth(linkWidth)));
    m_llUpdate->setGeometry(208, linkHeight > 17 ? 4 : 19, linkWidth, linkHeight);
    setFixedSize(width, height());
    m_titleBand->setGeometry(0, 0, width, TitleBand::kHeight);
    m_shape1->setGeometry(10, kCreateBinTop + 51, width - 20, 1);
    m_trelmo->move(std::min(565 + width - 694, width - 10 - m_trelmo->width()), m_trelmo->y());
}

void TFOfficinaFirmWare::Set_Lang()
{
    m_begin->setText(m_state.texts.text(TextId::MainBegin));
    for (int i = 0; i < 5; ++i)
        m_steps[i]->setText(m_state.texts.text(textIdAt(TextId::MainStep1, i)));
    for (QLabel* l : {m_begin, m_steps[0], m_steps[1], m_steps[2], m_steps[3], m_steps[4]})
        l->adjustSize();
    m_info->setToolTip(m_state.texts.text(TextId::MainInformationHint));
    m_opz->setToolTip(m_state.texts.text(TextId::MainOptionsHint));
    m_close->setToolTip(m_state.texts.text(TextId::MainCloseConfiguratorHint));
    // The round buttons show no caption: assistive tools read their names and descriptions.
    const std::tuple<FlatButton*, TextId, TextId> iconButtons[] = {
        {m_info, TextId::MainInformationHint, TextId::MainInfoDescription},
        {m_opz, TextId::MainOptionsHint, TextId::MainOptionsDescription},
        {m_close, TextId::MainCloseConfiguratorHint, TextId::MainCloseDescription}};
    for (const auto& [button, name, description] : iconButtons) {
        button->setAccessibleName(m_state.texts.text(name));
        button->setAccessibleDescription(m_state.texts.text(description));
    }
    m_new->setText(m_state.texts.text(TextId::StepNewConfiguration));
    m_open->setText(m_state.texts.text(TextId::StepOpenConfiguration));
    m_createBin->setText(m_state.texts.text(TextId::StepUpdateDeviceUdp));
    m_prmGen->setText(m_state.texts.text(TextId::StepSetCommunication));
    m_eipAccess->setText(m_state.texts.text(TextId::StepEtherNetIPAccess));
    m_new->setToolTip(m_state.texts.text(TextId::StepNewConfigurationHint));
    m_open->setToolTip(m_state.texts.text(TextId::StepOpenConfigurationHint));
    m_prmGen->setToolTip(m_state.texts.text(TextId::StepSetCommunicationHint));
    m_eipAccess->setToolTip(m_state.texts.text(TextId::StepEtherNetIPAccessHint));
    m_createBin->setToolTip(m_state.texts.text(TextId::StepUpdateDeviceHint));
    m_gsd->setText(m_state.texts.text(TextId::StepProfibusGsd));
    m_gsd->setToolTip(m_state.texts.text(TextId::StepProfibusGsdHint));
    refreshProjectLabels();
    refreshUpdateLink();
}

void TFOfficinaFirmWare::refreshUpdateLink()
{
    // The link of a newer version speaks the current language, also after a switch.
    if (m_llUpdate->isHidden())
        return;
    m_llUpdate->setText(downloadLink(m_state.texts.text(TextId::MainNewVersionAvailable)));
    layOutForTexts();
}

void TFOfficinaFirmWare::Change_Language()
{
    // Qt hands the event on to every child, the open dialogs among them, each of which takes its
    // own texts; the main window's come first. Dialogs opened later fit their columns to the new
    // titles, as the open ones do now.
    forgetColumnWidths(m_state.session);
    applyQtLanguage(m_state.texts);
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(this, &event);
}

void TFOfficinaFirmWare::Save_Setting()
{
    guarded(m_prompt, this, [&] { writeSettingsFile(m_state.folders.layout.settingsFile(), m_state.settings()); });
}

void TFOfficinaFirmWare::closeEvent(QCloseEvent* event)
{
    // FormClose: the settings are written; the program ends even when that fails.
    Save_Setting();
    event->accept();
}

void TFOfficinaFirmWare::showEvent(QShowEvent* event)
{
    // The window opens centred on its screen; afterwards it stays where the user puts it.
    if (!event->spontaneous() && !m_placed) {
        m_placed = true;
        if (const QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // Every showing starts on the first step that can be used, never on the information button.
    if (!event->spontaneous())
        for (FlatButton* step : {m_new, m_open, m_prmGen, m_eipAccess, m_gsd, m_createBin})
            if (step->isEnabled()) {
                step->setFocus(Qt::OtherFocusReason);
                break;
            }
    QWidget::showEvent(event);
}

bool TFOfficinaFirmWare::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_trelmo && event->type() == QEvent::MouseButtonRelease) {
        L_TrelmoClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFOfficinaFirmWare::L_TrelmoClick()
{
    m_openUrl(QUrl(QString::fromStdString(homePageUrl(QX_MAKER_URL))));
}

void TFOfficinaFirmWare::Btn_Click(QWidget* button)
{
    if (button == m_new)
        return Create_New_Project();
    if (button == m_open)
        return Open_Project();
    if (button == m_close) {
        close();
        return;
    }
    if (button == m_info)
        return showAbout();
    if (button == m_opz)
        return showOptions();
    if (!m_state.project.projectOpen()) {
        m_prompt.error(this, m_state.texts.text(TextId::ErrorProjectNotValid));
        return;
    }
    // A project folder removed while the program runs is said to be gone; no step makes it anew.
    if (!directoryExists(m_state.project.paths.folder)) {
        m_prompt.error(this, qs(projectGoneMessage(m_state.project.paths, m_state.texts.Text_Table)));
        return;
    }
    if (button == m_prmGen)
        return stepSetCommunication();
    if (button == m_eipAccess)
        return stepEtherNetIPAccess();
    if (button == m_gsd)
        return stepProfibusGsd();
    if (button == m_createBin)
        return stepUpdateDevice();
}

void TFOfficinaFirmWare::Create_New_Project()
{
    TFNew_Project dialog(m_state.texts, m_state.folders, m_prompt, this);
    if (const std::optional<std::string> created = dialog.run()) {
        m_state.project.open(m_state.folders.layout.projectsFolder(), *created);
        refreshProjectLabels();
    }
}

void TFOfficinaFirmWare::Open_Project()
{
    TFOpenConf dialog(m_state.texts, m_state.folders, m_state.project, m_prompt, this);
    keepArrangement(dialog, m_state.session);
    const std::optional<std::string> chosen = dialog.run();
    if (!chosen)
        return;
    // No project to choose from leaves none open.
    m_state.project.open(m_state.folders.layout.projectsFolder(), *chosen);
    refreshProjectLabels();
}

void TFOfficinaFirmWare::stepSetCommunication()
{
    TFParGen dialog(m_state.texts, m_state.project, m_prompt, this);
    keepArrangement(dialog, m_state.session);
    dialog.exec();
}

void TFOfficinaFirmWare::stepEtherNetIPAccess()
{
    TFEtherNetIP_Master_Access dialog(m_state.texts, m_state.project, m_state.preferences, m_state.session, m_prompt,
                                      this);
    keepArrangement(dialog, m_state.session);
    dialog.network().programFolder = m_state.folders.layout.folder;
    dialog.exec();
}

void TFOfficinaFirmWare::stepProfibusGsd()
{
    Create_GSD_File(m_state.texts, m_state.project, m_prompt, this);
}

// Update_Device: compiles the active project into bin/bank.bin, then the update dialog hands it
// to the updater. Only a project that passes the checks of `qx40917 check` gets an image: one whose
// folder is gone, whose files are missing or whose values the editors refuse is refused here with
// the check's message, and nothing is written.
void TFOfficinaFirmWare::stepUpdateDevice()
{
    const qx::TextTable& texts = m_state.texts.Text_Table;
    std::string image;
    const bool compiled = guarded(m_prompt, this, [&] {
        const Project project = openProject(m_state.project.paths.folder, m_state.texts.decimalSeparator);
        // A refusal speaks the user's language: the entry's own text, with its row or number.
        if (const auto refusal = checkProject(project))
            throw std::runtime_error(projectRefusalMessage(*refusal, texts));
        image = compileImage(project);
    });
    if (!compiled)
        return;
    // A bank.bin that cannot be written is reported and ends the step: going on would hand the
    // updater an image older than the project (or none). The atomic save leaves the earlier file
    // as it was. A project folder copied without its bin folder gets one.
    const bool saved = guarded(m_prompt, this, [&] { saveImage(m_state.project.paths, image); });
    if (!saved)
        return;
    TFBoot dialog(m_state.texts, m_state.folders, m_state.project, m_state.session, m_prompt, this);
    dialog.setProgramStarter([this, &dialog](const QString& program, const QStringList& parameter, bool tipo) {
        return Start_Program(program, parameter, tipo, dialog.updaterBoxArea());
    });
    dialog.exec();
}

bool TFOfficinaFirmWare::Start_Program(const QString& NomeSW, const QStringList& Parameter, bool tipo, QWidget* over)
{
    return qx::gui::Start_Program(NomeSW, Parameter, tipo, m_state.texts.text(TextId::UpdateWaitingForUpdater),
                                  over ? over : QApplication::activeWindow(), m_startProgramLimitMs);
}

void TFOfficinaFirmWare::showOptions()
{
    auto* dialog = new TFSoftOptions(m_state.texts, m_state.preferences, m_state.folders, m_prompt, this);
    dialog->setChangeLanguage([this] { Change_Language(); });
    dialog->setTimerSwitch([this](bool on) { on ? m_timerUpdate->start() : m_timerUpdate->stop(); });
    dialog->setUrlOpener(m_openUrl);
    dialog->setVersionQuery(m_versionQuery);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // A manual check still waiting for its answer keeps the closed dialog until the answer is in:
    // its end must not hold up the windows.
    if (dialog->checkRunning())
        connect(dialog, &TFSoftOptions::checkFinished, dialog, &QObject::deleteLater);
    else
        delete dialog;
    if (!accepted)
        return;
    Save_Setting();
    // The interval is left as it is: 60000 ms until the first check, two hours afterwards.
    if (m_state.preferences.versionCheck())
        m_timerUpdate->start();
    else
        m_timerUpdate->stop();
}

void TFOfficinaFirmWare::showAbout()
{
    TFAbout dialog(m_prompt, this);
    dialog.setUrlOpener(m_openUrl);
    dialog.exec();
}

void TFOfficinaFirmWare::Timer_UpdateTimer()
{
    m_timerUpdate->stop();
    if (m_updateCheck && m_updateCheck->isRunning())
        return; // the previous check has not answered yet; its answer starts the timer again
    m_updateCheck = runInBackground<VersionAnswer>(this, m_versionQuery, [this](VersionAnswer answer) {
        // The periodic check shows only what is news; a service out of reach is asked again later.
        m_llUpdate->setVisible(answer == VersionAnswer::Newer);
        refreshUpdateLink();
        m_timerUpdate->setInterval(kLaterChecksMs);
        // The check ran while the windows stayed usable: the options dialog may have turned the
        // checks off meanwhile, and then they stay off.
        if (m_state.preferences.versionCheck())
            m_timerUpdate->start();
    });
}

void TFOfficinaFirmWare::LL_UpdateLinkClick(const QString& link)
{
    m_openUrl(QUrl(link));
}

} // namespace qx::gui
