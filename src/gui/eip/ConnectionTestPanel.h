#pragma once

#include "cip/RowConnection.h"
#include "cip/Verify.h"

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTableView;

namespace qx::gui
{

class BackgroundVerify;
class FlatButton;
class VerdictModel;
struct Texts;

// The result panel of Test Connections in the rules editor: each enabled row's verdict with its
// mark and message while the test runs and after it, the details of the chosen row, the sign of
// the test's progress and its Stop.
class ConnectionTestPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ConnectionTestPanel(const Texts& texts, QWidget* parent = nullptr);
    ~ConnectionTestPanel() override;

    void retranslate();

    // Tries the rows; false (and nothing starts) when there is none or a test runs.
    bool start(std::vector<qx::cip::RowConnection> rows, const qx::cip::VerifyOptions& options);
    bool isRunning() const;
    // Ends the test early; every connection opened is closed in the background.
    void stop();
    // Ends the test and waits until every connection is closed (the window is going).
    void stopAndWait();

    // A row of the grid changed after its test (0: every row may have).
    void rowChanged(int row);
    // Chooses the line of a grid row, when it was tested.
    void showRow(int row);

    VerdictModel* model() const { return m_model; }
    QTableView* results() const { return m_results; }
    FlatButton* stopButton() const { return m_stop; }
    FlatButton* applyFixButton() const { return m_applyFix; }
    QString detailsText() const;
    // The words of the details of a row's verdict.
    static QString details(const qx::cip::RowVerdict& verdict, bool changed, const Texts& texts);

signals:
    void started();
    void finished();
    // The user chose the line of this grid row.
    void rowChosen(int row);
    // Hide was pressed (the window that holds the panel hides it).
    void hideRequested();
    // Apply Fix was pressed on the details of this grid row: the rules file attribute and the
    // value the device told.
    void fixRequested(int row, const QString& attribute, const QString& value);

private:
    void rowDone(const qx::cip::RowVerdict& verdict);
    void ended(const std::vector<qx::cip::RowVerdict>& verdicts);
    void updateStatus();
    void updateDetails();
    void updateProgress();
    void applyFix();
    // The fix of the chosen line's verdict and its row, when Apply Fix may put it into the grid.
    std::optional<std::pair<int, qx::cip::VerdictFix>> currentFix() const;

    const Texts& m_texts;
    BackgroundVerify* m_verify = nullptr;
    VerdictModel* m_model = nullptr;
    bool m_stopped = false;

    QLabel* m_heading = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    FlatButton* m_stop = nullptr;
    FlatButton* m_hide = nullptr;
    QTableView* m_results = nullptr;
    QPlainTextEdit* m_details = nullptr;
    FlatButton* m_applyFix = nullptr;
};

} // namespace qx::gui
