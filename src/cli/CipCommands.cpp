// scan and verify: the commissioning commands on the live network.

#include "cli/Cli.h"

#include "cip/Scan.h"
#include "cip/Verify.h"
#include "common/Path.h"
#include "project/Project.h"
#include "text/TextTable.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>

namespace qx::cli
{

namespace
{

using Json = nlohmann::ordered_json;

constexpr unsigned kMaxTimeoutMs = 600000;
constexpr unsigned kMaxListenSeconds = 3600;

std::string dump(const Json& j)
{
    // Texts from the network and file names need not be UTF-8.
    return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

Json identityJson(const std::string& address, const cip::DeviceIdentity& id,
                  const std::optional<std::filesystem::path>& eds)
{
    Json j;
    j["address"] = address;
    j["vendor_id"] = id.vendorId;
    j["device_type"] = id.deviceType;
    j["product_code"] = id.productCode;
    j["revision"] = cip::revisionText(id);
    j["serial"] = cip::serialText(id);
    j["product_name"] = id.productName;
    j["status"] = id.status;
    j["eds"] = eds ? Json(pathToUtf8(*eds)) : Json(nullptr);
    return j;
}

std::string hex4(unsigned v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

// A text from the network in double quotes: a quote, a backslash or a control character in it
// is escaped, so that a device's name cannot end its field or forge another line.
std::string quotedText(const std::string& text)
{
    std::string s = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += ch;
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            s += buf;
        } else {
            s += ch;
        }
    }
    return s + "\"";
}

// ---- scan

struct ScanOptions
{
    std::vector<std::string> targets;
    std::vector<std::string> broadcasts;
    unsigned timeoutMs = 500;
    std::string edsFolder;
    uint16_t port = cip::kEncapsulationPort;
    bool json = false;
};

int runScan(const ScanOptions& o, Context& ctx)
{
    if (o.targets.empty() && o.broadcasts.empty()) {
        ctx.err << "qx40917: scan: name at least one TARGET or --broadcast ADDRESS\n";
        return kUsage;
    }
    if (!o.edsFolder.empty() && !directoryExists(utf8Path(o.edsFolder))) {
        ctx.err << "qx40917: no EDS folder \"" << o.edsFolder << "\"\n";
        return kInputFailure;
    }
    cip::ScanRequest request;
    request.targets = o.targets;
    request.broadcasts = o.broadcasts;
    request.port = o.port;
    request.timeout = std::chrono::milliseconds(o.timeoutMs);
    if (!o.edsFolder.empty())
        request.edsFolder = utf8Path(o.edsFolder);
    cip::ScanResult result;
    try {
        // The targets are checked before anything is sent.
        cip::expandTargets(o.targets);
        // Ctrl+C or a SIGTERM ends the scan's waits at once.
        cip::CancelToken cancel;
        cip::InterruptCancel interrupt(cancel);
        result = cip::scan(request, {}, &cancel);
    } catch (const cip::TargetError& e) {
        ctx.err << "qx40917: scan: " << e.what() << "\n";
        return kUsage;
    } catch (const std::exception& e) {
        ctx.err << "qx40917: scan: " << e.what() << "\n";
        return kInputFailure;
    }
    if (o.json) {
        Json devices = Json::array();
        for (const cip::ScannedDevice& d : result.devices)
            devices.push_back(identityJson(d.address, d.identity, d.eds));
        Json j;
        j["devices"] = devices;
        ctx.out << dump(j);
        return kOk;
    }
    if (result.devices.empty()) {
        TextTable texts;
        texts.defaultTexts();
        ctx.out << texts.text(TextId::CipNoDeviceAnswered) << "\n";
    }
    for (const cip::ScannedDevice& d : result.devices) {
        const cip::DeviceIdentity& id = d.identity;
        ctx.out << d.address << "  " << quotedText(id.productName) << " vendor " << id.vendorId << ", device type "
                << id.deviceType << ", product code " << id.productCode << ", revision " << cip::revisionText(id)
                << ", serial " << cip::serialText(id) << ", status 0x" << hex4(id.status) << ", EDS "
                << (d.eds ? pathToUtf8(*d.eds) : std::string("-")) << "\n";
    }
    return kOk;
}

// ---- verify

struct VerifyOptions
{
    std::string projectDir;
    std::optional<int> row;
    unsigned listenSeconds = 0;
    unsigned timeoutMs = 2000;
    uint16_t port = cip::kEncapsulationPort;
    uint16_t ioPort = 0;
    std::string edsFolder;
    bool json = false;
};

Json optionalNumber(const std::optional<unsigned>& v)
{
    return v ? Json(*v) : Json(nullptr);
}

Json verdictJson(const cip::RowVerdict& v)
{
    Json j;
    j["row"] = v.row;
    j["address"] = v.address;
    j["verdict"] = cip::verdictName(v.verdict);
    j["identity"] = v.identity ? identityJson(v.address, *v.identity, std::nullopt) : Json(nullptr);
    j["key"] = cip::keyResultName(v.key);
    Json fields = Json::array();
    for (cip::KeyField f : v.keyFields)
        fields.push_back(cip::keyFieldName(f));
    j["key_fields"] = fields;
    j["general_status"] = optionalNumber(v.generalStatus);
    j["extended_status"] = optionalNumber(v.extendedStatus);
    j["message"] = v.message;
    // Sizes exist once a Forward_Open was answered.
    const bool sized = v.generalStatus.has_value();
    j["t_o_size"] = sized ? Json(v.toSize) : Json(nullptr);
    j["o_t_size"] = sized ? Json(v.otSize) : Json(nullptr);
    j["sizes_from"] = sized ? Json(cip::sizesFromName(v.sizesFrom)) : Json(nullptr);
    j["fits"] = v.fits;
    j["data"] = v.data;
    j["t_o_packets"] = v.packetsReceived;
    j["rpi_ms"] = v.rpiMs;
    j["conflicts_with"] = v.conflictsWith;
    if (v.fix)
        j["fix"] = Json{{"attribute", v.fix->attribute}, {"value", v.fix->value}};
    else
        j["fix"] = nullptr;
    if (v.listen) {
        const auto ms = [](const std::optional<double>& d) { return d ? Json(*d) : Json(nullptr); };
        j["listen"] = Json{{"packets", v.listen->packets},
                           {"lost", v.listen->lost},
                           {"reopened", v.listen->reopened},
                           {"packets_after_reopen", v.listen->packetsAfterReopen},
                           {"rpi_ms", Json{{"min", ms(v.listen->rpiMinMs)},
                                           {"mean", ms(v.listen->rpiMeanMs)},
                                           {"max", ms(v.listen->rpiMaxMs)}}}};
    }
    return j;
}

// The T->O bytes with the ones the row keeps in brackets.
std::string dataLine(const std::vector<uint8_t>& data, const cip::RowConnection& row)
{
    std::string s;
    const size_t first = row.startInput, end = row.rowInputEnd();
    for (size_t i = 0; i < data.size(); ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", data[i]);
        if (i > 0)
            s += ' ';
        if (i == first && row.numInput > 0)
            s += '[';
        s += buf;
        // The bracket closes at the row's last byte, or at the last byte received when fewer came.
        if (row.numInput > 0 && i >= first && (i + 1 == end || (i + 1 == data.size() && i + 1 < end)))
            s += ']';
    }
    return s;
}

int runVerify(const VerifyOptions& o, Context& ctx)
{
    if (!requireProjectFolder(o.projectDir, ctx))
        return kInputFailure;
    Project project;
    try {
        project = openProject(utf8Path(o.projectDir), '.');
    } catch (const std::exception& e) {
        ctx.err << "qx40917: " << e.what() << "\n";
        return kInputFailure;
    }
    const size_t rowCount = project.connectionRules.size();
    if (o.row && (*o.row < 1 || size_t(*o.row) > rowCount)) {
        ctx.err << "qx40917: verify: there is no row " << *o.row << " in the rules file (it has " << rowCount << ")\n";
        return kUsage;
    }
    const std::vector<cip::RowConnection> rows = cip::rowConnections(project.connectionRules, o.row);
    TextTable texts;
    texts.defaultTexts();

    cip::VerifyOptions options;
    options.port = o.port;
    options.timeout = std::chrono::milliseconds(o.timeoutMs);
    options.listen = std::chrono::seconds(o.listenSeconds);
    options.ioPort = o.ioPort;
    if (!o.edsFolder.empty()) {
        if (!directoryExists(utf8Path(o.edsFolder))) {
            ctx.err << "qx40917: no EDS folder \"" << o.edsFolder << "\"\n";
            return kInputFailure;
        }
        options.edsFolder = utf8Path(o.edsFolder);
    }

    // Text lines appear as soon as a row and every row before it are done: a sign of life on a
    // long run, in the order of the file.
    std::mutex mutex;
    std::map<int, cip::RowVerdict> done;
    size_t printed = 0;
    const auto printLine = [&](const cip::RowVerdict& v) {
        ctx.out << "row " << v.row << " " << v.address << ": " << cip::verdictText(v.verdict, texts) << ": "
                << v.message << "\n";
        if (o.listenSeconds > 0 && !v.data.empty()) {
            const auto it =
                std::find_if(rows.begin(), rows.end(), [&](const cip::RowConnection& r) { return r.row == v.row; });
            if (it != rows.end())
                ctx.out << "  T>O " << dataLine(v.data, *it) << "\n";
        }
        ctx.out.flush();
    };
    cip::VerifyCallbacks callbacks;
    if (!o.json)
        callbacks.rowDone = [&](const cip::RowVerdict& v) {
            std::lock_guard lock(mutex);
            done.emplace(v.row, v);
            while (printed < rows.size() && done.count(rows[printed].row))
                printLine(done.at(rows[printed++].row));
        };

    std::vector<cip::RowVerdict> verdicts;
    {
        // Ctrl+C or a SIGTERM while connections are open: the waits end and what was opened is
        // closed, instead of leaving the device with a connection until its time-out.
        cip::CancelToken cancel;
        cip::InterruptCancel interrupt(cancel);
        verdicts = cip::verifyRows(rows, options, texts, callbacks, &cancel);
    }
    bool allAccepted = true;
    for (const cip::RowVerdict& v : verdicts)
        allAccepted = allAccepted && v.verdict == cip::Verdict::Accepted;
    if (o.json) {
        Json list = Json::array();
        for (const cip::RowVerdict& v : verdicts)
            list.push_back(verdictJson(v));
        Json j;
        j["rows"] = list;
        ctx.out << dump(j);
    } else if (rows.empty()) {
        ctx.out << "no enabled row in the rules file\n";
    }
    return allAccepted ? kOk : kInputFailure;
}

} // namespace

void addScanCommand(CLI::App& app, Context& ctx)
{
    auto opts = std::make_shared<ScanOptions>();
    CLI::App* cmd = app.add_subcommand(
        "scan", "Lists the EtherNet/IP devices that answer a ListIdentity, with the EDS file of each");
    cmd->add_option("TARGET", opts->targets, "an IPv4 address or a range a.b.c.d/n (at most 1024 addresses)");
    cmd->add_option("--broadcast", opts->broadcasts, "a directed broadcast address to ask as well (repeatable)")
        ->take_all();
    cmd->add_option("--timeout", opts->timeoutMs,
                    "how long to wait for answers after the last request, in ms (default 500: as long as a "
                    "device may delay its reply); --broadcast waits the 500 ms reply delay first")
        ->check(CLI::Range(1u, kMaxTimeoutMs));
    cmd->add_option("--eds-folder", opts->edsFolder, "the folder of EDS files to match the devices with");
    cmd->add_option("--port", opts->port, "the devices' encapsulation port (default 44818)")
        ->check(CLI::Range(1, 65535));
    cmd->add_flag("--json", opts->json, "as JSON: {\"devices\": [...]}");
    cmd->callback([opts, &ctx] { ctx.status = runScan(*opts, ctx); });
}

void addVerifyCommand(CLI::App& app, Context& ctx)
{
    auto opts = std::make_shared<VerifyOptions>();
    CLI::App* cmd = app.add_subcommand(
        "verify", "Opens the connection of every enabled row (or of row N) with its device, says whether the "
                  "device accepts it and the row's bytes fit, and closes it again");
    cmd->add_option("PROJECT_DIR", opts->projectDir, "the project folder")->required();
    cmd->add_option("--row", opts->row, "only row N of the rules file (also when it is not enabled)")
        ->check(CLI::PositiveNumber);
    cmd->add_option("--listen", opts->listenSeconds,
                    "keep each accepted connection open this many seconds and show the T>O data (outputs Idle)")
        ->check(CLI::Range(0u, kMaxListenSeconds));
    cmd->add_option("--timeout", opts->timeoutMs, "how long each answer is awaited, in ms (default 2000)")
        ->check(CLI::Range(1u, kMaxTimeoutMs));
    cmd->add_option("--port", opts->port, "the devices' encapsulation port (default 44818)")
        ->check(CLI::Range(1, 65535));
    cmd->add_option("--io-port", opts->ioPort,
                    "the local UDP port for the T>O data (default: a free one, which the Forward_Open names; "
                    "2222 for a device that sends there whatever it is told; the devices then take turns)")
        ->check(CLI::Range(1, 65535));
    cmd->add_option("--eds-folder", opts->edsFolder,
                    "the folder of EDS files: a device's file names the connection point to type where it "
                    "refuses the row's");
    cmd->add_flag("--json", opts->json, "as JSON: {\"rows\": [...]}");
    cmd->callback([opts, &ctx] { ctx.status = runVerify(*opts, ctx); });
}

} // namespace qx::cli
