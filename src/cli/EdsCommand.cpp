#include "cli/Cli.h"

#include "common/Errors.h"
#include "common/Path.h"
#include "common/RealText.h"
#include "common/Strings.h"
#include "common/TextId.h"
#include "eip/EdsAssembly.h"
#include "eip/EdsImport.h"
#include "eip/EdsReader.h"
#include "text/ErrorText.h"
#include "text/TextTable.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <ostream>

namespace qx::cli
{

namespace
{

// The tool reads and writes reals with "." whatever the locale, so its output compares equal
// on every machine.
constexpr char kSeparator = '.';

struct EdsOptions
{
    std::string file;
    int connection = 0;
    std::string language; // a language file for the messages
    bool json = false;
};

using Json = nlohmann::ordered_json;

Json connectionJson(const EdsConnection& c)
{
    Json j;
    j["ConnIndex"] = c.ConnIndex;
    j["ConnName"] = c.ConnName;
    j["HelpStr"] = c.HelpStr;
    j["DimHeaderTO"] = c.DimHeaderTO;
    j["DimHeaderOT"] = c.DimHeaderOT;
    j["InstanceTO"] = c.InstanceTO;
    j["ConnPointTO"] = c.ConnPointTO;
    j["InstanceOT"] = c.InstanceOT;
    j["ConnPointOT"] = c.ConnPointOT;
    j["TargetConfSize"] = c.TargetConfSize;
    j["TargetConfFormat"] = c.TargetConfFormat;
    j["SizeOT"] = c.SizeOT;
    j["FormatOT"] = c.FormatOT;
    j["SizeTO"] = c.SizeTO;
    j["FormatTO"] = c.FormatTO;
    j["DataSizeOT"] = c.DataSizeOT ? Json(*c.DataSizeOT) : Json(nullptr);
    j["DataSizeTO"] = c.DataSizeTO ? Json(*c.DataSizeTO) : Json(nullptr);
    return j;
}

Json memberJson(const ConfigMember& m)
{
    Json j;
    j["BitSize"] = m.BitSize;
    j["ParamName"] = m.ParamName;
    j["Empty"] = m.Empty;
    j["Name"] = m.Name;
    j["DataSizeByte"] = m.DataSizeByte;
    j["DataType"] = m.DataType;
    j["Min"] = m.Min;
    j["Max"] = m.Max;
    j["Default"] = m.Default;
    j["Value"] = m.Value;
    j["MinReal"] = m.MinReal;
    j["MaxReal"] = m.MaxReal;
    j["DefaultReal"] = m.DefaultReal;
    j["ValueReal"] = m.ValueReal;
    j["Enum"] = m.Enum;
    Json list = Json::array();
    for (const EnumEntry& e : m.ListEnum)
        list.push_back(Json{{"Value", e.Value}, {"Description", e.Description}});
    j["ListEnum"] = list;
    j["EnumString"] = m.EnumString;
    j["Group"] = m.Group;
    j["Units"] = m.Units;
    return j;
}

Json configJson(const ConfigDescription& tc)
{
    Json j;
    j["FileName"] = tc.FileName;
    j["Size"] = tc.Size;
    j["Format"] = tc.Format;
    j["AO_Name"] = tc.aoName;
    j["AO_SizeBit"] = tc.aoSizeBit;
    Json members = Json::array();
    for (const ConfigMember& m : tc.ListParamObject)
        members.push_back(memberJson(m));
    j["ListParamObject"] = members;
    j["BitLayout"] = usesBitLayout(tc);
    return j;
}

void printConnection(std::ostream& out, const EdsConnection& c)
{
    out << "Connection" << c.ConnIndex << "\n"
        << "  ConnIndex: " << c.ConnIndex << "\n"
        << "  ConnName: " << c.ConnName << "\n"
        << "  HelpStr: " << c.HelpStr << "\n"
        << "  DimHeaderTO: " << unsigned{c.DimHeaderTO} << "\n"
        << "  DimHeaderOT: " << unsigned{c.DimHeaderOT} << "\n"
        << "  InstanceTO: " << c.InstanceTO << "\n"
        << "  ConnPointTO: " << c.ConnPointTO << "\n"
        << "  InstanceOT: " << c.InstanceOT << "\n"
        << "  ConnPointOT: " << c.ConnPointOT << "\n"
        << "  TargetConfSize: " << c.TargetConfSize << "\n"
        << "  TargetConfFormat: " << c.TargetConfFormat << "\n";
    // Unknown sizes are left out: nothing in the file says them.
    if (c.DataSizeOT)
        out << "  DataSizeOT: " << *c.DataSizeOT << "\n";
    if (c.DataSizeTO)
        out << "  DataSizeTO: " << *c.DataSizeTO << "\n";
}

void printConfig(std::ostream& out, const ConfigDescription& tc)
{
    out << "TargetConfig\n"
        << "  FileName: " << tc.FileName << "\n"
        << "  Size: " << tc.Size << "\n"
        << "  Format: " << tc.Format << "\n"
        << "  AO_Name: " << tc.aoName << "\n"
        << "  AO_SizeBit: " << tc.aoSizeBit << "\n"
        << "  Layout: " << (usesBitLayout(tc) ? "bits" : "bytes") << "\n";
    int n = 0;
    for (const ConfigMember& m : tc.ListParamObject) {
        out << "  ParamObject " << ++n << "\n"
            << "    BitSize: " << m.BitSize << "\n"
            << "    ParamName: " << m.ParamName << "\n"
            << "    Empty: " << (m.Empty ? 1 : 0) << "\n"
            << "    Name: " << m.Name << "\n"
            << "    DataSizeByte: " << m.DataSizeByte << "\n"
            << "    DataType: " << m.DataType << "\n"
            << "    Min: " << m.Min << "\n"
            << "    Max: " << m.Max << "\n"
            << "    Default: " << m.Default << "\n"
            << "    Value: " << m.Value << "\n"
            << "    MinReal: " << formatReal(m.MinReal, kSeparator) << "\n"
            << "    MaxReal: " << formatReal(m.MaxReal, kSeparator) << "\n"
            << "    DefaultReal: " << formatReal(m.DefaultReal, kSeparator) << "\n"
            << "    ValueReal: " << formatReal(m.ValueReal, kSeparator) << "\n"
            << "    Enum: " << (m.Enum ? 1 : 0) << "\n";
        if (!m.Group.empty())
            out << "    Group: " << m.Group << "\n";
        if (!m.Units.empty())
            out << "    Units: " << m.Units << "\n";
        for (const EnumEntry& e : m.ListEnum)
            out << "    Enum " << e.Value << ": " << e.Description << "\n";
    }
}

int runEds(const EdsOptions& o, Context& ctx)
{
    TextTable texts;
    texts.defaultTexts();
    EdsReader eds;
    try {
        if (!o.language.empty()) {
            if (!presentFile(utf8Path(o.language))) {
                ctx.err << "qx40917: no language file \"" << o.language << "\"\n";
                return kInputFailure;
            }
            texts.readLngFile(utf8Path(o.language));
        }
        // Only a file that is not there is missing; the reader refuses what cannot be an EDS file.
        if (!presentFile(utf8Path(o.file))) {
            ctx.err << "qx40917: " << fillPlaces(texts.text(TextId::ErrorNoEdsFile), {o.file}) << "\n";
            return kInputFailure;
        }
        eds.readEdsFile(utf8Path(o.file));
    } catch (const FileError& e) {
        // In the language of the file --language names, once it is read.
        ctx.err << "qx40917: " << errorMessage(e, texts) << "\n";
        return kInputFailure;
    }

    const EdsConnection* chosen = nullptr;
    if (o.connection != 0) {
        if (o.connection < 1 || o.connection > static_cast<int>(eds.connectionList.size())) {
            ctx.err << "qx40917: "
                    << fillPlaces(texts.text(TextId::ErrorEdsNoSuchConnection),
                                  {std::to_string(o.connection), std::to_string(eds.connectionList.size())})
                    << "\n";
            return kInputFailure;
        }
        chosen = &eds.connectionList[static_cast<size_t>(o.connection - 1)];
    }
    std::optional<ConfigDescription> tc;
    std::string dataSegment;
    if (chosen) {
        try {
            tc = importTargetConfig(*chosen, o.file, kSeparator, eds.Text.get());
        } catch (const EdsError& e) {
            ctx.err << "qx40917: " << edsErrorMessage(e, texts) << "\n";
            return kInputFailure;
        }
        if (tc)
            dataSegment = configStrData(*tc);
    }

    const std::string key = electronicKeyText(eds);
    if (o.json) {
        Json j;
        j["VendCode"] = eds.VendCode;
        j["ProdType"] = eds.ProdType;
        j["ProdCode"] = eds.ProdCode;
        j["MajRev"] = eds.MajRev;
        j["MinRev"] = eds.MinRev;
        j["ProdName"] = eds.ProdName;
        j["ElectronicKey"] = key;
        Json list = Json::array();
        for (const EdsConnection& c : eds.connectionList)
            list.push_back(connectionJson(c));
        j["List_Conn"] = list;
        if (chosen) {
            j["Connection"] = o.connection;
            j["TargetConfig"] = tc ? configJson(*tc) : Json(nullptr);
            j["DataSegment"] = dataSegment;
        }
        ctx.out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        return kOk;
    }

    ctx.out << "VendCode: " << eds.VendCode << "\n"
            << "ProdType: " << eds.ProdType << "\n"
            << "ProdCode: " << eds.ProdCode << "\n"
            << "MajRev: " << unsigned{eds.MajRev} << "\n"
            << "MinRev: " << unsigned{eds.MinRev} << "\n"
            << "ProdName: " << eds.ProdName << "\n"
            << "ElectronicKey: " << key << "\n"
            << "Connections: " << eds.connectionList.size() << "\n";
    for (const EdsConnection& c : eds.connectionList)
        printConnection(ctx.out, c);
    if (chosen) {
        if (tc)
            printConfig(ctx.out, *tc);
        else
            ctx.out << "TargetConfig: none (connection " << o.connection << " has no configuration format)\n";
        ctx.out << "DataSegment: " << dataSegment << "\n";
    }
    return kOk;
}

} // namespace

void addEdsCommand(CLI::App& app, Context& ctx)
{
    auto opts = std::make_shared<EdsOptions>();
    CLI::App* cmd = app.add_subcommand(
        "eds", "Print an EDS file's identity, electronic key and connections; with --connection N also the "
               "configuration description and data segment that importing connection N produces");
    cmd->add_option("file", opts->file, "the EDS file")->required();
    cmd->add_option("--connection", opts->connection, "the connection to import (1 = the first listed)")
        ->check(CLI::Validator(
            [](const std::string& text) -> std::string {
                // Checked on the text itself, so that "abc" and a number past int get the same plain line.
                const bool digits =
                    !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
                if (digits && std::stoi(text) >= 1)
                    return {};
                return "N is a connection number from 1 on, not \"" + text + "\"";
            },
            "N"));
    cmd->add_option("--language", opts->language, "a language file (.lng) for the error messages");
    cmd->add_flag("--json", opts->json, "print JSON with the data model's field names");
    cmd->callback([opts, &ctx] { ctx.status = runEds(*opts, ctx); });
}

} // namespace qx::cli
