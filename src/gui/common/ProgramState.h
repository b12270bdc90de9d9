#pragma once

#include "app/Settings.h"
#include "text/TextTable.h"

#include <QString>

#include <string>
#include <vector>

namespace qx::gui
{

// The program-wide state: owned by the main window for the whole run and passed by reference to
// every window it creates.
struct ProgramState
{
    std::string Program_Folder;
    std::string Master_Folder;
    std::string Projects_Folder;
    std::string Language_Folder;
    // The language files shipped with an installed program (empty for a portable run); offered
    // beside those of Language_Folder, which win on equal names.
    std::string shippedLanguageFolder;
    std::string Project_Name;
    std::string Project_Path; // empty: no project open
    std::string ParGen_File;
    std::string Rules_File;
    std::string SW_Code = "QX40917";
    std::string SW_Desc = "EtherNet/IP Master / PROFIBUS Slave - Converter";
    std::string Current_Language = "English";
    std::string Last_IP_Address = "192.168.2.205";
    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field_Tables = false;
    bool Double_Click_Auto_Size = false;
    std::string Last_EDS_Folder; // where Import EDS starts
    int Last_Update_Option = 0;
    bool Last_Read_Back = true;
    std::vector<std::string> Copied_Row;
    qx::TextTable Text_Table;
    // The decimal separator of the user's number format, "," or ".".
    char decimalSeparator = '.';

    QString text(int entry) const { return QString::fromStdString(Text_Table.text(entry)); }
    bool projectOpen() const { return !Project_Path.empty(); }
    // Where language files are looked for, in this order.
    std::vector<std::string> languageFolders() const;
    // Recomputes the project's file paths from Project_Path.
    void Set_Files();
    // The values that Atelier.xml keeps between two runs.
    qx::Settings settings() const;
    void applySettings(const qx::Settings& settings);
};

inline QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// A rich-text link with the given visible text to the maker's download page.
QString downloadLink(const QString& text);

} // namespace qx::gui
