#pragma once

#include "cip/Scan.h"
#include "eip/EdsCatalog.h"
#include "gui/common/Retranslating.h"
#include "gui/eip/NetworkAccess.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;
class QThread;

namespace qx::gui
{

class FlatButton;
class Prompt;
class TitleBand;
class DeviceListModel;
struct Session;
struct Texts;

// Browse Network: asks the addresses the user types (or a broadcast address) for the identity of
// their EtherNet/IP devices and lists each device as it answers, with the EDS file that describes
// it (the vendor and device type named as an EDS file of the folders names them); "Use" hands
// the chosen device to the rules editor. The search runs off the window's thread
// and can be stopped; the last search of the run is offered again.
class BrowseNetworkDialog : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    BrowseNetworkDialog(const Texts& texts, Session& session, const NetworkAccess& network, Prompt& prompt,
                        QWidget* parent = nullptr);
    ~BrowseNetworkDialog() override;

    void retranslate() override;

    // The modal loop; the device chosen with Use, nothing when the window was closed.
    std::optional<qx::cip::ScannedDevice> run();

    // Closing stops a search still running and waits for its end (within a moment).
    void done(int result) override;

signals:
    // The devices listed were matched against the EDS folders again (after EDS Folder...).
    void devicesMatched();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    // Search: asks the targets typed (or the broadcast address) for the devices they hold.
    void startSearch();
    // Stop: the search ends within a moment, keeping the devices listed so far.
    void requestStop();
    // Use (or Enter, or a double click on a device): the window closes with the selected device.
    void useSelectedDevice();
    // EDS Folder...: a folder of EDS files chosen by the user is looked in first, also for the
    // devices listed already.
    void chooseEdsFolder();

private:
    struct SearchJob;
    bool isSearching() const { return m_job != nullptr; }
    struct SearchEnd;
    // The request of the text typed, or the message that says what is wrong with it.
    std::optional<qx::cip::ScanRequest> request(QString& error) const;
    void deviceFound(const std::shared_ptr<SearchJob>& job, const std::shared_ptr<const qx::EdsCatalog>& catalog,
                     const qx::cip::ScannedDevice& device);
    void searchEnded(const std::shared_ptr<SearchEnd>& end);
    void stopSearch();
    // Reads the EDS folders again off the window's thread and matches the devices listed.
    void rematchDevices();
    void setSearching(bool searching);
    void updateUse();
    void showStatus();

    const Texts& m_texts;
    Session& m_session;
    NetworkAccess m_network;
    Prompt& m_prompt;
    std::vector<std::filesystem::path> m_edsFolders;
    std::vector<std::filesystem::path> m_edsCandidates; // looked for, whether there or not
    std::optional<qx::cip::ScannedDevice> m_chosen;
    std::shared_ptr<const qx::EdsCatalog> m_catalog;
    std::shared_ptr<SearchJob> m_job;
    QPointer<QThread> m_thread;
    // What the status line says (with the error that stopped the last search).
    enum class Status { None, Searching, Found, Stopped, Error } m_status = Status::None;
    QString m_statusError;

    TitleBand* m_title = nullptr;
    QLabel* m_targetLabel = nullptr;
    QLineEdit* m_target = nullptr;
    QCheckBox* m_broadcast = nullptr;
    FlatButton* m_search = nullptr;
    FlatButton* m_stop = nullptr;
    FlatButton* m_edsFolder = nullptr;
    QLabel* m_devicesLabel = nullptr;
    QLabel* m_statusText = nullptr;
    QProgressBar* m_busyBar = nullptr;
    QTableView* m_list = nullptr;
    DeviceListModel* m_model = nullptr;
    FlatButton* m_use = nullptr;
    FlatButton* m_close = nullptr;
};

} // namespace qx::gui
