#include "image/UpdaterParams.h"

#include "common/AtomicSave.h"
#include "common/Path.h"
#include "common/Xml.h"
#include "project/Project.h"

namespace qx
{

namespace
{

// The children every operation has, up to Ope_Command_CSS; the values are the updater's own
// vocabulary and differ between the firmware and the configuration operation.
struct Operation
{
    std::string fileName;
    const char* startAddress;
    const char* bankType;
    const char* writeCss;
    const char* addressCss;
    bool internalData; // the configuration also writes the device's internal data word
};

void appendOperation(pugi::xml_node operations, const Operation& op, bool readBack, bool last)
{
    pugi::xml_node o = operations.append_child("Operation");
    appendTextElement(o, "Ope_Protection_Enabled", "");
    appendTextElement(o, "Ope_GoToBoot_Before", "0");
    appendTextElement(o, "Ope_GoToApp_Before", "0");
    appendTextElement(o, "Ope_IP_Address", "");
    appendTextElement(o, "Ope_Port", "2008");
    appendTextElement(o, "Ope_Port_Sec", "2007");
    appendTextElement(o, "Ope_Erase_Memory", "0");
    appendTextElement(o, "Ope_FileName", op.fileName);
    appendTextElement(o, "Ope_Start_Address", op.startAddress);
    appendTextElement(o, "Ope_Memory_Type", "0");
    appendTextElement(o, "Ope_Bank_Type", op.bankType);
    appendTextElement(o, "Ope_Read_Back", readBack ? "1" : "0");
    appendTextElement(o, "Ope_Write_CSS", op.writeCss);
    appendTextElement(o, "Ope_Address_CSS", op.addressCss);
    appendTextElement(o, "Ope_Command_CSS", "0x0B");
    if (op.internalData) {
        appendTextElement(o, "Ope_Write_Internal_Data", "0");
        appendTextElement(o, "Ope_WID_Address", "0x78200");
        appendTextElement(o, "Ope_WID_Command", "0x0B");
        appendTextElement(o, "Ope_WID_Data", "0x00, 0x00, 0x00, 0x01");
    }
    // Only the last operation sends the device back into its application.
    appendTextElement(o, "Ope_GoToApp_After", last ? "1" : "0");
}

} // namespace

std::string updaterParamsXml(const UpdaterParams& p)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Ethernet_Update");
    appendTextElement(root, "Version", "1000");
    appendTextElement(root, "Title", "Trelmo - QX40917 Ethernet Update");
    appendTextElement(root, "IP_Address_Dev", p.deviceAddress);
    appendTextElement(root, "Application_Port", "10000");
    appendTextElement(root, "Boot_Port", "2008");
    appendTextElement(root, "Boot_Port_Sec", "2007");
    appendTextElement(root, "Address_Protection", "0x78000");
    appendTextElement(root.append_child("Protections"), "Protection", "0x1FD");
    pugi::xml_node operations = root.append_child("Operations");

    const bool firmware = p.updateOption == 0 || p.updateOption == 1;
    const bool configuration = p.updateOption == 0 || p.updateOption == 2;
    if (firmware)
        appendOperation(operations, {pathToUtf8(p.masterFolder / kFirmwareFile), "0x8000", "1", "1", "0x78100", false},
                        p.readBack, !configuration);
    if (configuration)
        appendOperation(operations,
                        {pathToUtf8(ProjectPaths{p.projectFolder}.bankFile()), "0x68000", "2", "0", "0x50100", true},
                        p.readBack, true);
    return xmlToString(doc);
}

std::filesystem::path writeUpdaterParams(const ProgramLayout& program, const UpdaterParams& params)
{
    std::filesystem::path path = program.updaterParamsFile();
    saveFileAtomic(path, updaterParamsXml(params));
    return path;
}

} // namespace qx
