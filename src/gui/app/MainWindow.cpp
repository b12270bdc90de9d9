#include "gui/app/MainWindow.h"

#include "app/MakerUrls.h"
#include "app/Settings.h"
#include "app/VersionCheck.h"
#include "common/Errors.h"
#include "common/Path.h"
#include "common/RealText.h"
#include "common/Strings.h"
#include "gui/app/AboutBox.h"
#include "gui/app/NewProjectDialog.h"
#include "gui/app/OpenProjectDialog.h"
#include "gui/app/OptionsDialog.h"
#include "gui/app/StartProgram.h"
#include "gui/comm/CommSettingsDialog.h"
#include "gui/comm/CommSettingsStep.h"
#include "gui/comm/CreateGsdFile.h"
#include "gui/common/BusyWait.h"
#include "gui/common/ErrorHandler.h"
#include "gui/common/FitText.h"
#include "gui/common/FlatButton.h"
#include "gui/common/Prompt.h"
#include "gui/common/QtLanguage.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"
#include "gui/common/WindowArrangement.h"
#include "gui/eip/ConnectionRulesEditor.h"
#include "gui/eip/DataSegmentEditor.h"
#include "gui/eip/EdsConnectionChooser.h"
#include "gui/image/UpdateDeviceDialog.h"
#include "project/Project.h"
#include "project/ProjectCheck.h"
#include "text/ErrorText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

namespace qx::gui
{

namespace
{
// The size of the window in English at the system's font size.
constexpr QSize kDesignSize(694, 440);
// A step's button at least, and the frame of the project's name.
constexpr QSize kStepSize(170, 36);
constexpr QSize kProjectFrameSize(348, 36);
constexpr int kFirstCheckMs = 60000;    // the first version check, one minute after start-up
constexpr int kLaterChecksMs = 7200000; // then every two hours
const char* kCaption = "Trelmo - Configurator QX40917 - EtherNet/IP Master / PROFIBUS Slave ";

const QColor kSilver(192, 192, 192);

void setWindowText(QWidget* widget, const QColor& colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, colour);
    widget->setPalette(p);
}

void greyText(QLabel* label)
{
    setWindowText(label, kGreyText);
}
} // namespace

MainWindow::MainWindow(const QString& programFolder, Prompt& prompt, QWidget* parent)
    : MainWindow(qx::ProgramFolders{programFolder.toStdString(), {}, true}, prompt, parent)
{
}

MainWindow::MainWindow(const qx::ProgramFolders& folders, Prompt& prompt, QWidget* parent)
    : Retranslating<QWidget>(parent), m_prompt(prompt),
      m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      m_versionQuery(makerVersionQuery(Product::kCode, m_cancelQuery))
{
    // The dialogs are created when they are opened, each with the parts of the state it uses.
    buildControls();
    startUp(folders);
    // One pass of the layout, once the controls have their texts: the window has its size before
    // it is shown, and the texts and fonts are measured once.
    layout()->activate();
}

MainWindow::~MainWindow()
{
    // A version check still under way must not outlive the window it reports to; it is
    // cancelled rather than waited out.
    *m_cancelQuery = true;
    waitForBackground(m_updateCheck);
    m_prompt.setTexts(nullptr);
}

QLabel* MainWindow::addLabel(const char* name, bool grey, bool bold)
{
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    if (grey)
        greyText(l);
    if (bold)
        l->setFont(verdanaPt(8, true));
    return l;
}

FlatButton* MainWindow::addStepButton(const char* name, const char* icon)
{
    auto* b = new FlatButton(QString::fromLatin1(name), QString::fromLatin1(icon), this);
    // As wide as its text needs, never narrower than the design's buttons.
    b->setMinimumSize(kStepSize);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

void MainWindow::buildControls()
{
    setObjectName(QStringLiteral("TFOfficinaFirmWare"));
    applyWindowStyle(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // The title band holds the link of a newer version right of the product's code, and the round
    // buttons at its right.
    auto* title = new TitleBand(this);
    m_title = title;
    m_newVersionLink = new QLabel(title);
    m_newVersionLink->setObjectName(QStringLiteral("LL_Update"));
    m_newVersionLink->setTextFormat(Qt::RichText);
    m_newVersionLink->setWordWrap(true); // a long translation takes more lines, never more width
    m_newVersionLink->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_newVersionLink->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_newVersionLink->setMinimumWidth(294);
    m_newVersionLink->setOpenExternalLinks(false);
    m_newVersionLink->hide();
    title->addBesideCode(m_newVersionLink);
    m_info = new FlatButton(QStringLiteral("Btn_Info"), QStringLiteral("info"), title);
    m_options = new FlatButton(QStringLiteral("Btn_Opz"), QStringLiteral("options"), title);
    m_close = new FlatButton(QStringLiteral("Btn_Close"), QStringLiteral("close"), title);
    auto* roundButtons = new QHBoxLayout;
    roundButtons->setContentsMargins(14, 8, 12, 8);
    roundButtons->setSpacing(8);
    for (FlatButton* b : {m_info, m_options, m_close}) {
        b->setFixedSize(50, 50);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(34, 34));
        roundButtons->addWidget(b, 0, Qt::AlignTop);
    }
    title->addLayout(roundButtons);

    // The frame that names the open project.
    auto* projectFrame = new QFrame(this);
    projectFrame->setObjectName(QStringLiteral("Shape2"));
    // A plain one-pixel box in silver, drawn by the frame itself; its inside shows the window.
    projectFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    projectFrame->setLineWidth(1);
    setWindowText(projectFrame, kSilver);
    projectFrame->setMinimumSize(kProjectFrameSize);
    m_projectHeading = addLabel("L_Name_Conf", true, false);
    m_projectName = addLabel("L_Name_Conf_L2", true, false);
    // The names lie over the frame, in the same cell of the layout.
    auto* projectNames = new QVBoxLayout;
    projectNames->setContentsMargins(7, 3, 7, 3);
    projectNames->setSpacing(0);
    projectNames->addWidget(m_projectHeading);
    projectNames->addWidget(m_projectName);

    // The steps: each label left of its buttons, one row each.
    m_begin = addLabel("L_Begin", true, true);
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "L_Step_" + QByteArray::number(i + 1);
        m_steps[i] = addLabel(name.constData(), i == 0, i == 0);
    }
    m_newProject = addStepButton("Btn_New", "new");
    m_openProject = addStepButton("Btn_Open", "open");
    m_setCommunication = addStepButton("Btn_Prm_Gen", "communication");
    m_etherNetIPAccess = addStepButton("Btn_EtherNetIP_Access", "network");
    m_profibusGsd = addStepButton("Btn_PROFIBUS_GSD", "gsd");
    m_updateDevice = addStepButton("Btn_CreateBin", "update");
    m_makerAddress = addLabel("L_Trelmo", true, true);
    m_makerAddress->setText(QString::fromStdString(webAddressText(QX_MAKER_URL)));
    m_makerAddress->setCursor(Qt::PointingHandCursor);
    m_makerAddress->installEventFilter(this);

    auto* steps = new QGridLayout;
    steps->setContentsMargins(16, 1, 10, 0);
    steps->setHorizontalSpacing(8);
    steps->setVerticalSpacing(8);
    // The labels' column as wide as the design gives it; the buttons start where the design has them.
    steps->setColumnMinimumWidth(0, 56);
    steps->setColumnStretch(2, 1);
    steps->addWidget(m_begin, 0, 0, Qt::AlignVCenter);
    steps->addWidget(projectFrame, 0, 1);
    steps->addLayout(projectNames, 0, 1);
    auto* projectButtons = new QHBoxLayout;
    projectButtons->setSpacing(8);
    projectButtons->addWidget(m_newProject);
    projectButtons->addWidget(m_openProject);
    projectButtons->addStretch();
    FlatButton* const projectSteps[] = {m_setCommunication, m_etherNetIPAccess, m_profibusGsd, m_updateDevice};
    for (int i = 0; i < 5; ++i) {
        steps->addWidget(m_steps[i], i + 1, 0, Qt::AlignVCenter);
        if (i == 0)
            steps->addLayout(projectButtons, 1, 1);
        else
            steps->addWidget(projectSteps[i - 1], i + 1, 1, Qt::AlignLeft);
    }
    // The maker's address at the right, on the row of the last step.
    steps->addWidget(m_makerAddress, 5, 2, Qt::AlignRight | Qt::AlignVCenter);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Shape1"));
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, kSilver);
    line->setPalette(linePalette);
    auto* lineRow = new QHBoxLayout;
    lineRow->setContentsMargins(10, 0, 10, 0);
    lineRow->addWidget(line);

    auto* contents = new QVBoxLayout;
    contents->setSpacing(0);
    contents->addWidget(title);
    contents->addLayout(steps);
    contents->addSpacing(13);
    contents->addLayout(lineRow);
    // The room below the line, as the design has it.
    contents->addStretch(1);
    m_leastSize = layOutAtLeast(this, contents, kDesignSize);

    // Tab goes through the round buttons, then the steps in their order.
    QWidget* const tabOrder[] = {
        m_info,        m_options,     m_close, m_newProject, m_openProject, m_setCommunication, m_etherNetIPAccess,
        m_profibusGsd, m_updateDevice};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(m_info, &QToolButton::clicked, this, &MainWindow::showAbout);
    connect(m_options, &QToolButton::clicked, this, &MainWindow::showOptions);
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);
    connect(m_newProject, &QToolButton::clicked, this, &MainWindow::stepNewProject);
    connect(m_openProject, &QToolButton::clicked, this, &MainWindow::stepOpenProject);
    const std::pair<FlatButton*, void (MainWindow::*)()> onProject[] = {
        {m_setCommunication, &MainWindow::stepSetCommunication},
        {m_etherNetIPAccess, &MainWindow::stepEtherNetIPAccess},
        {m_profibusGsd, &MainWindow::stepProfibusGsd},
        {m_updateDevice, &MainWindow::stepUpdateDevice}};
    for (const auto& [button, step] : onProject)
        connect(button, &QToolButton::clicked, this, [this, step = step] { runOnProject(step); });
    connect(m_newVersionLink, &QLabel::linkActivated, this, &MainWindow::openDownloadLink);
    m_versionTimer = new QTimer(this);
    m_versionTimer->setObjectName(QStringLiteral("Timer_Update"));
    m_versionTimer->setInterval(kFirstCheckMs);
    connect(m_versionTimer, &QTimer::timeout, this, &MainWindow::checkForNewVersion);
}

void MainWindow::startUp(const qx::ProgramFolders& folders)
{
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
    m_state.project.projectName.clear();
    m_state.session.lastReadBack = true;
    Settings settings;
    try {
        settings = readSettingsFile(paths.layout.settingsFile());
    } catch (const std::exception& e) {
        // The file is moved aside before anything can write a new one over it, and the message
        // says where it went. The texts are the built-in ones: the language came from the file.
        TextTable english;
        english.defaultTexts();
        const std::string why = errorMessage(e, english);
        std::string message;
        try {
            const std::filesystem::path kept = keepSettingsAside(paths.layout.settingsFile());
            message = fillPlaces(english.text(TextId::SettingsKeptAsideAt), {why, pathToUtf8(kept)});
        } catch (const std::exception& notKept) {
            message =
                fillPlaces(english.text(TextId::SettingsNotKeptAsideBecause), {why, errorMessage(notKept, english)});
        }
        m_prompt.error(nullptr, qs(message));
        settings = Settings{};
    }
    m_state.applySettings(settings);

    // The version check runs only when both preferences allow it; the interval stays 60000 ms.
    if (m_state.preferences.versionCheck())
        m_versionTimer->start();
    else
        m_versionTimer->stop();

    // The product identity.
    setWindowTitle(QString::fromLatin1(kCaption));
    // The caption stands in the frame's title bar, which no layout sees: at a larger font it may
    // need more than the design's width.
    setLeastSize(this, m_leastSize, kDesignSize.expandedTo(QSize(captionWidth(this), 0)));
    m_title->setCode(qs(Product::kCode));
    m_title->setDescription(qs(Product::kDescription));

    // The texts, those of the message boxes and Qt's own among them.
    loadLanguage(m_state.texts.textTable, paths.languageFolders(), m_state.preferences.currentLanguage);
    m_prompt.setTexts(&m_state.texts);
    applyQtLanguage(m_state.texts);

    // The remembered project, when its folder still exists; otherwise none is open and the
    // name stays remembered.
    const std::string remembered = m_state.project.projectName;
    if (!remembered.empty() && directoryExists(projectFolder(paths.layout.projectsFolder(), remembered)))
        m_state.project.open(paths.layout.projectsFolder(), remembered);
    else
        m_state.project.close();

    // The controls take their texts; the clipboard of rule rows starts empty.
    retranslate();
    m_state.session.copiedRow.clear();
    // The labels and the steps follow the project however it is opened.
    m_state.project.changed = [this] { refreshProjectLabels(); };
}

void MainWindow::refreshProjectLabels()
{
    if (m_state.project.projectOpen()) {
        m_projectHeading->setText(m_state.texts.text(TextId::MainOpenedConfiguration));
        m_projectName->setText(qs(m_state.project.projectName));
    } else {
        m_projectHeading->setText(m_state.texts.text(TextId::MainNoConfigurationOpened));
        m_projectName->setText(m_state.texts.text(TextId::MainUseStep1ToOpenOrCreate));
    }
    refreshSteps();
}

void MainWindow::refreshSteps()
{
    // The steps that work on a project wait for one, and their hints say how to get one.
    const bool open = m_state.project.projectOpen();
    const std::pair<FlatButton*, TextId> steps[] = {{m_setCommunication, TextId::StepSetCommunicationHint},
                                                    {m_etherNetIPAccess, TextId::StepEtherNetIPAccessHint},
                                                    {m_profibusGsd, TextId::StepProfibusGsdHint},
                                                    {m_updateDevice, TextId::StepUpdateDeviceHint}};
    for (const auto& [step, hint] : steps) {
        step->setEnabled(open);
        step->setToolTip(open ? m_state.texts.text(hint)
                              : m_state.texts.text(hint) + QLatin1Char('\n') +
                                    m_state.texts.text(TextId::StepNeedsProjectHint));
    }
}

void MainWindow::retranslate()
{
    m_begin->setText(m_state.texts.text(TextId::MainBegin));
    for (int i = 0; i < 5; ++i)
        m_steps[i]->setText(m_state.texts.text(textIdAt(TextId::MainStep1, i)));
    m_info->setToolTip(m_state.texts.text(TextId::MainInformationHint));
    m_options->setToolTip(m_state.texts.text(TextId::MainOptionsHint));
    m_close->setToolTip(m_state.texts.text(TextId::MainCloseConfiguratorHint));
    // The round buttons show no caption: assistive tools read their names and descriptions.
    const std::tuple<FlatButton*, TextId, TextId> iconButtons[] = {
        {m_info, TextId::MainInformationHint, TextId::MainInfoDescription},
        {m_options, TextId::MainOptionsHint, TextId::MainOptionsDescription},
        {m_close, TextId::MainCloseConfiguratorHint, TextId::MainCloseDescription}};
    for (const auto& [button, name, description] : iconButtons) {
        button->setAccessibleName(m_state.texts.text(name));
        button->setAccessibleDescription(m_state.texts.text(description));
    }
    m_newProject->setText(m_state.texts.text(TextId::StepNewConfiguration));
    m_openProject->setText(m_state.texts.text(TextId::StepOpenConfiguration));
    m_updateDevice->setText(m_state.texts.text(TextId::StepUpdateDeviceUdp));
    m_setCommunication->setText(m_state.texts.text(TextId::StepSetCommunication));
    m_etherNetIPAccess->setText(m_state.texts.text(TextId::StepEtherNetIPAccess));
    m_newProject->setToolTip(m_state.texts.text(TextId::StepNewConfigurationHint));
    m_openProject->setToolTip(m_state.texts.text(TextId::StepOpenConfigurationHint));
    m_setCommunication->setToolTip(m_state.texts.text(TextId::StepSetCommunicationHint));
    m_etherNetIPAccess->setToolTip(m_state.texts.text(TextId::StepEtherNetIPAccessHint));
    m_updateDevice->setToolTip(m_state.texts.text(TextId::StepUpdateDeviceHint));
    m_profibusGsd->setText(m_state.texts.text(TextId::StepProfibusGsd));
    m_profibusGsd->setToolTip(m_state.texts.text(TextId::StepProfibusGsdHint));
    refreshProjectLabels();
    refreshUpdateLink();
}

void MainWindow::refreshUpdateLink()
{
    // The link of a newer version speaks the current language, also after a switch.
    if (m_newVersionLink->isHidden())
        return;
    m_newVersionLink->setText(downloadLink(m_state.texts.text(TextId::MainNewVersionAvailable)));
}

void MainWindow::changeLanguage()
{
    // Qt hands the event on to every child, the open dialogs among them, each of which takes its
    // own texts; the main window's come first. Dialogs opened later fit their columns to the new
    // titles, as the open ones do now.
    forgetColumnWidths(m_state.session);
    applyQtLanguage(m_state.texts);
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(this, &event);
}

void MainWindow::saveSettings()
{
    guarded(m_prompt, this, [&] { writeSettingsFile(m_state.folders.layout.settingsFile(), m_state.settings()); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The settings are written; the program ends even when that fails.
    saveSettings();
    event->accept();
}

void MainWindow::showEvent(QShowEvent* event)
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
        for (FlatButton* step :
             {m_newProject, m_openProject, m_setCommunication, m_etherNetIPAccess, m_profibusGsd, m_updateDevice})
            if (step->isEnabled()) {
                step->setFocus(Qt::OtherFocusReason);
                break;
            }
    QWidget::showEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_makerAddress && event->type() == QEvent::MouseButtonRelease) {
        openMakerHomePage();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::openMakerHomePage()
{
    m_openUrl(QUrl(QString::fromStdString(homePageUrl(QX_MAKER_URL))));
}

void MainWindow::runOnProject(void (MainWindow::*step)())
{
    // The buttons of these steps wait for a project; the step makes sure of it all the same.
    if (!m_state.project.projectOpen()) {
        m_prompt.error(this, m_state.texts.text(TextId::ErrorProjectNotValid));
        return;
    }
    // A project folder removed while the program runs is said to be gone; no step makes it anew.
    if (!directoryExists(m_state.project.paths.folder)) {
        m_prompt.error(this, qs(projectGoneMessage(m_state.project.paths, m_state.texts.textTable)));
        return;
    }
    (this->*step)();
}

void MainWindow::stepNewProject()
{
    NewProjectDialog dialog(m_state.texts, m_state.folders, m_prompt, this);
    if (const std::optional<std::string> created = dialog.run()) {
        m_state.project.open(m_state.folders.layout.projectsFolder(), *created);
        refreshProjectLabels();
    }
}

void MainWindow::stepOpenProject()
{
    OpenProjectDialog dialog(m_state.texts, m_state.folders, m_state.project, this);
    keepArrangement(dialog, m_state.session);
    const std::optional<std::string> chosen = dialog.run();
    if (!chosen)
        return;
    // No project to choose from leaves none open.
    m_state.project.open(m_state.folders.layout.projectsFolder(), *chosen);
    refreshProjectLabels();
}

void MainWindow::stepSetCommunication()
{
    CommSettingsDialog dialog(m_state.texts, m_prompt, this);
    keepArrangement(dialog, m_state.session);
    editProjectCommSettings(dialog, m_state.project, m_prompt);
    dialog.run();
}

void MainWindow::stepEtherNetIPAccess()
{
    // The editor works on the project as its files hold it now; a project that cannot be read is
    // reported and not edited. OK saves through the project model.
    const char decimalSeparator = m_state.texts.decimalSeparator;
    std::optional<Project> project;
    if (!guarded(m_prompt, this, [&] { project = openProject(m_state.project.paths.folder, decimalSeparator); }))
        return;
    const auto save = [paths = project->paths, decimalSeparator](const RulesTable& rules) {
        saveConnectionRules(paths, rules, decimalSeparator);
    };
    ConnectionRulesEditor dialog(m_state.texts, *project, save, m_state.preferences, m_state.session, m_prompt, this);
    keepArrangement(dialog, m_state.session);
    dialog.network().programFolder = m_state.folders.layout.folder;
    dialog.run();
}

void MainWindow::stepProfibusGsd()
{
    createGsdFile(m_state.texts, m_state.project, m_prompt, this);
}

// The update step: compiles the active project into bin/bank.bin, then the update dialog hands it
// to the updater. Only a project that passes the checks of `qx40917 check` gets an image: one whose
// folder is gone, whose files are missing or whose values the editors refuse is refused here with
// the check's message, and nothing is written.
void MainWindow::stepUpdateDevice()
{
    const qx::TextTable& texts = m_state.texts.textTable;
    std::string image;
    const bool compiled = guarded(m_prompt, this, [&] {
        const Project project = openProject(m_state.project.paths.folder, m_state.texts.decimalSeparator);
        // A refusal speaks the user's language: the entry's own text, with its row or number.
        ProjectImage compiled = compileProject(project);
        if (compiled.refusal)
            throw std::runtime_error(projectRefusalMessage(*compiled.refusal, texts));
        image = std::move(compiled.image);
    });
    if (!compiled)
        return;
    // A bank.bin that cannot be written is reported and ends the step: going on would hand the
    // updater an image older than the project (or none). The atomic save leaves the earlier file
    // as it was. A project folder copied without its bin folder gets one.
    const bool saved = guarded(m_prompt, this, [&] { saveImage(m_state.project.paths, image); });
    if (!saved)
        return;
    UpdateDeviceDialog dialog(m_state.texts, updateFolders(m_state.folders, m_state.project), m_state.session, m_prompt,
                              this);
    dialog.setProgramStarter([this, &dialog](const QString& program, const QStringList& arguments, bool hidden) {
        return startProgram(program, arguments, hidden, dialog.updaterBoxArea());
    });
    dialog.run();
}

bool MainWindow::startProgram(const QString& program, const QStringList& arguments, bool hidden, QWidget* over)
{
    return qx::gui::startProgram(program, arguments, hidden, m_state.texts.text(TextId::UpdateWaitingForUpdater),
                                 over ? over : QApplication::activeWindow(), m_startProgramLimitMs);
}

void MainWindow::showOptions()
{
    auto* dialog = new OptionsDialog(m_state.texts, m_state.preferences, m_state.folders, m_prompt, this);
    dialog->setChangeLanguage([this] { changeLanguage(); });
    dialog->setUrlOpener(m_openUrl);
    dialog->setVersionQuery(m_versionQuery);
    const std::optional<Preferences> chosen = dialog->run();
    // Cancel leaves the remembered language on the screen, or the built-in texts when its file
    // has gone meanwhile: then those are the language in use, as at the next start.
    const std::string shown = dialog->languageShown();
    // A manual check still waiting for its answer keeps the closed dialog until the answer is in:
    // its end must not hold up the windows.
    if (dialog->checkRunning())
        connect(dialog, &OptionsDialog::checkFinished, dialog, &QObject::deleteLater);
    else
        delete dialog;
    if (!chosen) {
        m_state.preferences.currentLanguage = shown;
        return;
    }
    m_state.preferences = *chosen;
    saveSettings();
    // The interval is left as it is: 60000 ms until the first check, two hours afterwards.
    if (m_state.preferences.versionCheck())
        m_versionTimer->start();
    else
        m_versionTimer->stop();
}

void MainWindow::showAbout()
{
    AboutBox dialog(this);
    dialog.setUrlOpener(m_openUrl);
    dialog.run();
}

void MainWindow::checkForNewVersion()
{
    m_versionTimer->stop();
    if (m_updateCheck && m_updateCheck->isRunning())
        return; // the previous check has not answered yet; its answer starts the timer again
    m_updateCheck = runInBackground<VersionAnswer>(this, m_versionQuery, [this](VersionAnswer answer) {
        // The periodic check shows only what is news; a service out of reach is asked again later.
        m_newVersionLink->setVisible(answer == VersionAnswer::Newer);
        refreshUpdateLink();
        m_versionTimer->setInterval(kLaterChecksMs);
        // The check ran while the windows stayed usable: the options dialog may have turned the
        // checks off meanwhile, and then they stay off.
        if (m_state.preferences.versionCheck())
            m_versionTimer->start();
    });
}

void MainWindow::openDownloadLink(const QString& link)
{
    m_openUrl(QUrl(link));
}

} // namespace qx::gui
