/*
 * Carries a report from the click on its button to the written file, with a network test in
 * between if the tick is set. clicked() loads and checks the saved project, asks for the target,
 * and then either calls write() at once or starts the background verify, whose ended signal leads
 * to write(). During a test the same button stops it, and m_stopped tells the ended handler that
 * no report is wanted.
 */
#include "gui/eip/ProjectReport.h"

#include "cip/RowConnection.h"
#include "common/Path.h"
#include "gui/common/ErrorHandler.h"
#include "gui/common/FlatButton.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/QtLanguage.h"
#include "gui/eip/BackgroundVerify.h"
#include "gui/eip/DriveOutputsPanel.h"
#include "gui/eip/LiveIo.h"
#include "project/ProjectCheck.h"
#include "report/Report.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>

namespace qx::gui
{

// The texts, live view, drive panel, button and tick are held by reference and must outlive this
// object, which the window owns as its QObject parent.
ProjectReport::ProjectReport(const Texts& texts, Prompt& prompt, const qx::ProjectPaths& paths, const LiveIo& live,
                             const DriveOutputsPanel& drive, FlatButton& button, QCheckBox& tick, QWidget* window)
    : QObject(window), m_texts(texts), m_prompt(prompt), m_paths(paths), m_live(live), m_drive(drive), m_button(button),
      m_tick(tick), m_window(window)
{
    m_verify = new BackgroundVerify(this);
    connect(&m_button, &QToolButton::clicked, this, &ProjectReport::clicked);
    retranslate();
}

ProjectReport::~ProjectReport() = default;

void ProjectReport::retranslate()
{
    // The caption follows the state, so a change of language during a test keeps the words for
    // stopping it.
    const TextId caption = isTesting() ? TextId::ReportStopTest : TextId::ReportButton;
    m_button.setText(m_texts.text(caption));
    m_button.setToolTip(m_texts.text(TextId::ReportButtonHint));
    m_button.setAccessibleName(withoutMnemonic(m_texts.text(caption)));
    m_button.setAccessibleDescription(m_texts.text(TextId::ReportButtonHint));
    m_tick.setText(m_texts.text(TextId::ReportWithNetworkTest));
    m_tick.setToolTip(m_texts.text(TextId::ReportWithNetworkTestHint));
    m_tick.setAccessibleName(m_texts.text(TextId::ReportWithNetworkTest));
}

bool ProjectReport::isTesting() const
{
    return m_verify && m_verify->isRunning();
}

void ProjectReport::stopAndWait()
{
    // Set before the wait: if ended arrives meanwhile, its handler must find the flag, or it would
    // write a report.
    m_stopped = true;
    m_verify->stopAndWait(m_window, m_texts.text(TextId::LiveClosing));
}

void ProjectReport::clicked()
{
    if (isTesting()) {
        m_stopped = true;
        m_verify->stop();
        return;
    }
    const bool test = m_tick.isChecked();
    // The live view keeps connections of its own open, and the test would open the rows'
    // connections beside them. A report without the test opens none, so it may be made while Live
    // runs.
    if (test && m_live.isRunning()) {
        m_prompt.error(m_window, m_texts.text(TextId::ReportLiveOn));
        return;
    }
    // The report records the project as saved, and only one that passes the checks.
    qx::Project project;
    if (!guarded(m_prompt, m_window, [&] { project = openProject(m_paths.folder, m_texts.decimalSeparator); }))
        return;
    if (const auto refusal = checkProject(project)) {
        m_prompt.error(m_window, qs(projectRefusalMessage(*refusal, m_texts.textTable)));
        return;
    }
    const QString path = m_prompt.saveFile(m_window, m_texts.text(TextId::ReportButton),
                                           qs(qx::pathToUtf8(m_paths.folder)), m_texts.text(TextId::ReportFilter));
    if (path.isEmpty())
        return;
    if (!test) {
        // Null verdicts leave the network test out of the report, so the empty time is not used.
        write(project, path, nullptr, {});
        return;
    }
    qx::cip::VerifyOptions options;
    options.port = m_network.port;
    options.timeout = m_network.verifyTimeout;
    // Cleared for each run; a flag left from a stopped test would suppress this report.
    m_stopped = false;
    // The report dates the test by its start, not by the moment the file is written.
    const QDateTime started = QDateTime::currentDateTime();
    // A connection to the verdicts of this run only.
    auto* conn = new QMetaObject::Connection;
    *conn = connect(m_verify, &BackgroundVerify::ended, this,
                    [this, project, path, conn, started](const std::vector<qx::cip::RowVerdict>& verdicts) {
                        // The handler reaches its own connection through a pointer, since the
                        // handle is known only after connect() has returned. It disconnects itself
                        // first, so that a later run does not write this project to this path
                        // again.
                        disconnect(*conn);
                        delete conn;
                        m_button.setEnabled(true);
                        m_tick.setEnabled(true);
                        retranslate();
                        // A stopped test gives the controls back but writes no file.
                        if (!m_stopped)
                            write(project, path, &verdicts, started);
                    });
    if (!m_verify->start(qx::cip::rowConnections(project.connectionRules), options, m_texts.textTable, {})) {
        // No test began, so the handler is taken off here; left connected, it would answer the
        // next run.
        disconnect(*conn);
        delete conn;
        return;
    }
    // The choice is fixed while the test runs. The button stays enabled because it now stops the
    // test.
    m_tick.setEnabled(false);
    m_button.setText(m_texts.text(TextId::ReportStopTest));
    m_button.setAccessibleName(withoutMnemonic(m_texts.text(TextId::ReportStopTest)));
    m_button.setToolTip(m_texts.text(TextId::ReportTesting));
}

void ProjectReport::write(const qx::Project& project, const QString& path,
                          const std::vector<qx::cip::RowVerdict>* verdicts, const QDateTime& testedAt)
{
    std::optional<report::NetworkTest> test;
    if (verdicts) {
        test = report::NetworkTest{testedAt, *verdicts, {}};
        // The drive panel's records are read at the time of writing and go in only beside the
        // verdicts of a test.
        for (const DriveRecord& r : m_drive.records())
            test->ioChecks.push_back({r.row, r.address, r.driven, r.answered});
    }
    QString target = path;
    // The ending decides by its letters, whatever their case: "plant.HTML" stays, while "plant"
    // becomes "plant.pdf" and "plant.v2" becomes "plant.v2.pdf".
    if (!target.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) &&
        !target.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive))
        target += QStringLiteral(".pdf");
    guarded(m_prompt, m_window,
            [&] { report::writeReport(project, m_texts.textTable, QDateTime::currentDateTime(), target, test); });
}

} // namespace qx::gui
