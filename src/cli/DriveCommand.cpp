// drive: the I/O check from the PC. The adapters' outputs are set to the bytes of the PROFIBUS
// area from the master (with Run) only when the user asks for it with --run; at every end they
// are told Idle and the connections closed.

#include "cli/Cli.h"

#include "cip/CipTexts.h"
#include "cip/Drive.h"
#include "common/IntText.h"
#include "common/Path.h"
#include "common/Strings.h"
#include "map/IoMap.h"
#include "project/Project.h"
#include "project/ProjectCheck.h"
#include "text/TextTable.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <ostream>

namespace qx::cli
{

namespace
{

using Json = nlohmann::ordered_json;

// Both limits are enforced by the CLI::Range checks in addDriveCommand, which allow the limit
// itself; runDrive does not test the values again.
constexpr unsigned kMaxDriveSeconds = 600;
constexpr unsigned kMaxTimeoutMs = 600000;

// CLI11 writes the parsed values here and runDrive reads them. The help texts in addDriveCommand
// state the defaults as literals, so a default changed here has to be changed there too.
struct DriveOptions
{
    std::string projectDir;
    bool run = false;
    unsigned seconds = 10;
    // Counted from 1, not an index; unset means no single row was picked.
    std::optional<int> row;
    std::vector<std::string> in;
    unsigned timeoutMs = 2000;
    uint16_t port = cip::kEncapsulationPort;
    bool json = false;
};

// Two uppercase digits a byte with nothing between them: {0x0A, 0xFF} becomes "0AFF", and no bytes
// give an empty text.
std::string hexText(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// OFFSET:HEX into the area; false with the message when it does not read or runs past the end.
bool applyIn(const std::string& spec, std::vector<uint8_t>& area, const TextTable& texts, std::string& error)
{
    // "4:0AFF" splits at the first colon into offset 4 and the digits "0AFF", and ends as area[4]
    // = 10 and area[5] = 255. Without a colon the offset stays unset and the text is refused as
    // badly formed.
    const size_t colon = spec.find(':');
    const auto offset = colon == std::string::npos ? std::nullopt : intText64(spec.substr(0, colon));
    const std::string hex = colon == std::string::npos ? std::string() : spec.substr(colon + 1);
    // The offset must be present before it is dereferenced, and not negative, because the casts to
    // size_t below would make a huge index of it. An odd number of digits would leave half a byte.
    bool ok = offset && *offset >= 0 && !hex.empty() && hex.size() % 2 == 0;
    for (size_t i = 0; ok && i < hex.size(); ++i)
        ok = hexDigit(hex[i]) >= 0;
    if (!ok) {
        error = fillPlaces(texts.text(TextId::DriveInBadForm), {spec});
        return false;
    }
    // Tested before the first byte is written, so a refused text leaves the area as it was. In an
    // area of 8 bytes, two bytes fit at offset 6 (6 + 2 = 8) but not at 7 (9).
    if (size_t(*offset) + hex.size() / 2 > area.size()) {
        error = fillPlaces(texts.text(TextId::DriveInPastEnd), {spec, std::to_string(area.size())});
        return false;
    }
    for (size_t i = 0; i < hex.size() / 2; ++i)
        area[size_t(*offset) + i] = static_cast<uint8_t>(hexDigit(hex[2 * i]) * 16 + hexDigit(hex[2 * i + 1]));
    return true;
}

// Where the image's map places each row's bytes.
cip::DrivePlan drivePlan(const IoMap& map, std::vector<cip::RowConnection> rows)
{
    cip::DrivePlan plan;
    // A negative size becomes 0 before the cast; cast as it is, it would ask runDrive for an
    // enormous buffer.
    plan.fromMasterSize = size_t(std::max<int64_t>(map.fromMaster.size, 0));
    plan.toMasterSize = size_t(std::max<int64_t>(map.toMaster.size, 0));
    std::vector<int> numbers;
    numbers.reserve(rows.size());
    for (const cip::RowConnection& r : rows)
        numbers.push_back(r.row);
    // The row numbers are collected first because rows is moved from on the next line.
    plan.placements = drivePlacements(map, numbers);
    plan.rows = std::move(rows);
    return plan;
}

const std::string& driveVerdictText(cip::DriveVerdict v, const TextTable& texts)
{
    switch (v) {
    case cip::DriveVerdict::Driven:
        return texts.text(TextId::DriveVerdictDriven);
    case cip::DriveVerdict::Lost:
        return texts.text(TextId::DriveVerdictLost);
    case cip::DriveVerdict::NotDriven:
        break;
    }
    // NotDriven breaks out of the switch to get here, so every path returns a text.
    return texts.text(TextId::DriveVerdictNotDriven);
}

// Checks come in order of cost and all before the session exists: the --run flag, the folder, the
// project, the row, the --in bytes. Wrong options give kUsage; a project that cannot be driven, or
// a row that did not end as Driven, gives kInputFailure.
int runDrive(const DriveOptions& o, Context& ctx)
{
    TextTable texts;
    texts.defaultTexts();
    // Asked before anything is read or sent: nothing reaches a device without --run.
    if (!o.run) {
        ctx.err << "qx40917: " << texts.text(TextId::DriveNeedsRun) << "\n";
        return kUsage;
    }
    if (!requireProjectFolder(o.projectDir, ctx))
        return kInputFailure;
    Project project;
    try {
        project = openProject(utf8Path(o.projectDir), '.');
    } catch (const std::exception& e) {
        ctx.err << "qx40917: " << e.what() << "\n";
        return kInputFailure;
    }
    // Only what the converter could run is driven.
    if (const auto refusal = checkProject(project)) {
        ctx.err << "qx40917: " << projectRefusalMessage(*refusal, texts) << "\n";
        return kInputFailure;
    }
    const size_t rowCount = project.connectionRules.size();
    // The test for less than 1 comes first, so the cast cannot wrap a negative number. With 3
    // rules, rows 1 to 3 pass and 4 is refused; later code may then index with row - 1.
    if (o.row && (*o.row < 1 || size_t(*o.row) > rowCount)) {
        ctx.err << "qx40917: drive: there is no row " << *o.row << " in the rules file (it has " << rowCount << ")\n";
        return kUsage;
    }
    // Only what the converter runs is driven: a row that is not enabled has no place in the map.
    if (o.row && !project.connectionRules[size_t(*o.row - 1)].yes(AttrEnable)) {
        ctx.err << "qx40917: " << fillPlaces(texts.text(TextId::DriveRowNotEnabled), {std::to_string(*o.row)}) << "\n";
        return kInputFailure;
    }
    std::vector<cip::RowConnection> rows = cip::rowConnections(project.connectionRules, o.row);
    if (rows.empty()) {
        ctx.err << "qx40917: " << texts.text(TextId::DriveNoRow) << "\n";
        return kInputFailure;
    }
    const cip::DrivePlan plan = drivePlan(buildIoMap(project), rows);
    // Bytes that no --in names stay 0. The texts are applied in the order given, so where two
    // overlap the later one wins: "0:01" and then "0:02" leave 2 at offset 0.
    std::vector<uint8_t> fromMaster(plan.fromMasterSize, 0);
    for (const std::string& spec : o.in) {
        std::string error;
        if (!applyIn(spec, fromMaster, texts, error)) {
            ctx.err << "qx40917: " << error << "\n";
            return kUsage;
        }
    }

    cip::VerifyOptions options;
    options.port = o.port;
    options.timeout = std::chrono::milliseconds(o.timeoutMs);
    options.listen = std::chrono::seconds(o.seconds);

    // The packet counts are matched to plan.rows by index, so both must keep the same order. The
    // flush makes each state appear at once, also through a pipe.
    const auto printState = [&](const cip::DriveSession& s) {
        ctx.out << fillPlaces(texts.text(TextId::DriveToMasterLine),
                              {std::to_string(plan.toMasterSize), hexText(s.toMaster())})
                << "\n";
        const std::vector<size_t> packets = s.packets();
        for (size_t i = 0; i < plan.rows.size(); ++i)
            ctx.out << "  "
                    << fillPlaces(texts.text(TextId::DriveRowLine),
                                  {std::to_string(plan.rows[i].row), plan.rows[i].address, std::to_string(packets[i])})
                    << "\n";
        ctx.out.flush();
    };

    // Declared outside the block because the session is destroyed at its end, while the report
    // below still needs both.
    std::vector<cip::RowDrive> results;
    std::vector<uint8_t> toMaster;
    {
        // Ctrl+C, SIGTERM or SIGHUP: Idle, then Forward_Close, at once. The signals are taken
        // before anything is sent.
        cip::CancelToken cancel;
        cip::InterruptCancel interrupt(cancel);
        cip::DriveSession session(plan, fromMaster, options, texts, {});
        // The callback holds a reference to session, so it has to be unsubscribed before session
        // goes out of scope.
        const size_t subscription = cancel.subscribe([&session] { session.requestStop(); });
        if (!o.json)
            ctx.out << fillPlaces(texts.text(TextId::DriveFromMasterLine),
                                  {std::to_string(plan.fromMasterSize), hexText(fromMaster)})
                    << "\n";
        // Each wait of a second that returns false prints an interim state. With --json the loop
        // waits the same way but stays silent, so that standard output holds one JSON document and
        // nothing else.
        while (!session.wait(std::chrono::seconds(1)))
            if (!o.json)
                printState(session);
        cancel.unsubscribe(subscription);
        results = session.results();
        toMaster = session.toMaster();
    }

    // No results at all count as failure, and a single row that is Lost or NotDriven fails the
    // whole run.
    bool allDriven = !results.empty();
    for (const cip::RowDrive& r : results)
        allDriven = allDriven && r.verdict == cip::DriveVerdict::Driven;
    if (o.json) {
        Json list = Json::array();
        for (const cip::RowDrive& r : results)
            list.push_back(Json{{"row", r.verify.row},
                                {"address", r.verify.address},
                                {"verdict", cip::driveVerdictName(r.verdict)},
                                {"run_packets", r.verify.runPackets},
                                {"t_o_packets", r.verify.packetsReceived},
                                {"message", r.message}});
        Json j;
        j["rows"] = list;
        j["in_area"] = hexText(fromMaster);
        j["out_area"] = hexText(toMaster);
        // The replace handler puts a substitute character where a text is not valid UTF-8; the
        // default handler would throw and lose the report.
        ctx.out << j.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    } else {
        ctx.out << fillPlaces(texts.text(TextId::DriveToMasterLine),
                              {std::to_string(plan.toMasterSize), hexText(toMaster)})
                << "\n";
        for (const cip::RowDrive& r : results)
            ctx.out << fillPlaces(texts.text(TextId::DriveRowState), {std::to_string(r.verify.row), r.verify.address,
                                                                      driveVerdictText(r.verdict, texts), r.message})
                    << "\n";
    }
    return allDriven ? kOk : kInputFailure;
}

} // namespace

void addDriveCommand(CLI::App& app, Context& ctx)
{
    // Shared, because the callback runs during app.parse, after this function has returned; its
    // copy keeps alive the fields CLI11 writes into.
    auto opts = std::make_shared<DriveOptions>();
    CLI::App* cmd = app.add_subcommand(
        "drive", "Sets the adapters' outputs to the bytes of the PROFIBUS area from the master (with Run, only with "
                 "--run) and shows the area to the master as the adapters answer; Idle and Forward_Close at the end");
    cmd->add_option("PROJECT_DIR", opts->projectDir, "the project folder")->required();
    cmd->add_flag("--run", opts->run, "drive the outputs: without it nothing is sent");
    cmd->add_option("--seconds", opts->seconds, "how long to drive (default 10, at most 600)")
        ->check(CLI::Range(1u, kMaxDriveSeconds));
    // Only the lower bound can be checked while parsing; the number of rows is known once runDrive
    // has opened the project.
    cmd->add_option("--row", opts->row, "only row N of the rules file (an enabled row)")->check(CLI::PositiveNumber);
    cmd->add_option("--in", opts->in,
                    "OFFSET:HEX: bytes of the area from the master (what the master sends) from OFFSET on; "
                    "repeatable; the other bytes are 0");
    cmd->add_option("--timeout", opts->timeoutMs, "how long each answer is awaited, in ms (default 2000)")
        ->check(CLI::Range(1u, kMaxTimeoutMs));
    // The range keeps the number within the uint16_t it is stored in.
    cmd->add_option("--port", opts->port, "the devices' encapsulation port (default 44818)")
        ->check(CLI::Range(1, 65535));
    cmd->add_flag("--json", opts->json, "as JSON at the end: {\"rows\": [...], \"in_area\", \"out_area\"}");
    cmd->callback([opts, &ctx] { ctx.status = runDrive(*opts, ctx); });
}

} // namespace qx::cli
