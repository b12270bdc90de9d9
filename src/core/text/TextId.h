#pragma once

namespace qx
{

// The names of the text-table entries the program uses. The values are the entry numbers of the
// built-in table and of the language files ("STR<n> = ..."), so they never change; each name says
// what the entry's text says or does. The comment is the built-in English text.
enum class TextId : int {
    MainBegin = 0,                   // Begin
    MainStep1 = 1,                   // Step 1
    MainStep2 = 2,                   // Step 2
    MainStep3 = 3,                   // Step 3
    MainStep4 = 4,                   // Step 4
    MainStep5 = 5,                   // Step 5
    MainNoConfigurationOpened = 9,   // None Configuration Opened
    MainUseStep1ToOpenOrCreate = 10, // Use Step1 to open or create new configuration
    MainOpenedConfiguration = 11,    // Opened Configuration of the Converter :
    MainInformationHint = 12,        // Information
    MainOptionsHint = 13,            // Options
    MainCloseConfiguratorHint = 14,  // Close Configurator
    StepNewConfiguration = 15,       // New Configuration
    StepOpenConfiguration = 16,      // Open Configuration
    StepUpdateDeviceUdp = 17,        // Update Device UDP
    ErrorProjectNotValid = 18,       // Error! Project not Valid
    MainNewVersionAvailable = 19,    // New Version Available. Click Here for more Details
    StepSetCommunication = 20,       // Set Communication
    StepEtherNetIPAccess = 21,       // EtherNet/IP Access
    StepNewConfigurationHint = 22,   // Create a new configuration for the device
    StepOpenConfigurationHint = 23,  // Open an exists configuration
    StepSetCommunicationHint = 24,   // Set the main parameters of Protocols
    StepEtherNetIPAccessHint = 25,   // Set the Network of EtherNet/IP Slave
    StepUpdateDeviceHint = 26,       // Update the actual Firmware and/or Configuration in the device
    ErrorImageTooManyConnections =
        27, // Error!! The configuration image holds at most 10 enabled connections. Rows enabled:
    ErrorImageKeyTooLong =
        28, // Error!! The Electronic Key is too long for the configuration image (max 97 bytes) in row
    ErrorImageSegmentTooLong =
        29,                   // Error!! The Data Segment is too long for the configuration image (max 997 bytes) in row
    StepProfibusGsd = 45,     // PROFIBUS GSD
    StepProfibusGsdHint = 46, // Create the GSD File for PROFIBUS
    NewConfigurationCaption = 100,      // Create New Configuration
    NewConfigurationDescription = 101,  // Create New Configuration
    NewConfigurationNameLabel = 102,    // Name of the new Configuration
    NewConfigurationOk = 103,           // OK
    NewConfigurationCancel = 104,       // Cancel
    ErrorProjectNameNotValid = 105,     // Error! Name project is not valid
    ErrorProjectFolderExists = 106,     // Error! Name project is not valid because directory already exists
    ErrorProjectNameMissing = 107,      // Error! Name Project is not valid
    NewConfigurationNameHint = 108,     // Insert here the name of new configuration
    NewConfigurationOkHint = 109,       // Confirm the Name of new Configuration
    NewConfigurationCancelHint = 110,   // Cancel the New Configuration
    OpenConfigurationCaption = 200,     // Open Configuration
    OpenConfigurationDescription = 201, // Open an Existing Configuration
    OpenConfigurationListLabel = 202,   // List of Avaliable Configurations
    OpenConfigurationOk = 203,          // OK
    OpenConfigurationCancel = 204,      // Cancel
    OpenConfigurationListHint = 205,    // Select from this list the configuration to open
    OpenConfigurationOkHint = 206,      // Open the Selected Configuration
    OpenConfigurationCancelHint = 207,  // Cancel open of Configuration
    OptionsCaption = 300,               // Software Options
    OptionsDescription = 301,           // Software Options
    OptionsLanguageTab = 302,           // Language
    OptionsConnectionTab = 303,         // Connection Options
    OptionsSelectedLanguage = 304,      // Selected Language :
    OptionsPage = 305,                  // Page
    OptionsPageSeparator = 306,         //  /
    OptionsPrevious = 307,              // Previous
    OptionsNext = 308,                  // Next
    OptionsEnableInternet = 309,        // Enable Internet Connection
    OptionsCheckUpdateAtStart = 310,    // Check Software Update at Start of Program
    OptionsCheckUpdateNow = 311,        // Check Available Update
    OptionsOk = 312,                    // OK
    OptionsCancel = 313,                // Cancel
    OptionsNewVersionAvailable = 314,   // New Version Available. Click Here for more Details
    OptionsNoUpdateAvailable = 315,     // No Update Available
    OptionsChangeLanguageFrom = 316,    // Do you want to change the Language from
    OptionsChangeLanguageTo = 317,      //  to
    OptionsChangeLanguageEnd = 318,     // ?
    OptionsSettingsTab = 319,           // Software Settings
    OptionsEnterJumpsToNextField = 320, // Jump into next field in the tables by pressing the Enter Key
    OptionsAutoSizeColumns = 321,       // Enable Auto Size of Table Columns by Double Click
    CommCaption = 400,                  // Set Communication
    CommDescription = 401,              // Set Communication Setting
    CommOk = 402,                       // OK
    CommCancel = 403,                   // Cancel
    CommOkHint = 404,                   // Confirm and Save the current configuration
    CommCancelHint = 405,               // Exit and Discard the current configuration
    CommEtherNetIPMaster = 406,         // EtherNet/IP Master
    CommIpAddress = 407,                // IP Address
    CommIpOctet1Hint = 408,             // Insert First byte of IP Address
    CommIpOctet2Hint = 409,             // Insert Second byte of IP Address
    CommIpOctet3Hint = 410,             // Insert Third byte of IP Address
    CommIpOctet4Hint = 411,             // Insert Fourth byte of IP Address
    CommSubnetMask = 412,               // SubNet Mask
    CommSubnetOctet1Hint = 413,         // Insert First byte of SubNet Mask
    CommSubnetOctet2Hint = 414,         // Insert Second byte of SubNet Mask
    CommSubnetOctet3Hint = 415,         // Insert Third byte of SubNet Mask
    CommSubnetOctet4Hint = 416,         // Insert Fourth byte of SubNet Mask
    CommGateway = 417,                  // Gateway
    CommGatewayEnableHint = 418,        // Enable/disable the Default Gateway
    CommGatewayOctet1Hint = 419,        // Insert First byte of Default Gateway
    CommGatewayOctet2Hint = 420,        // Insert Second byte of Default Gateway
    CommGatewayOctet3Hint = 421,        // Insert Third byte of Default Gateway
    CommGatewayOctet4Hint = 422,        // Insert Fourth byte of Default Gateway
    CommPort = 423,                     // Port
    CommPortHint = 424,                 // Insert the Port of EtherNet/IP (fixed to 44818)
    ErrorCommIpOctet1 = 450,            // Error EtherNet/IP Master!! IP Address 1 must be between 0 and 255
    CommProfibus = 528,                 // PROFIBUS
    CommIdDevice = 529,                 // ID Device
    CommIdDeviceHint = 530,             // Insert the ID Device for the PROFIBUS, between 1 and 125
    CommBaudrate = 531,                 // Baudrate
    CommBaudrateHint = 532,             // Select the Baudrate of PROFIBUS, fixed to AutoBaudrate
    CommBytesIn = 533,                  // Number Byte In
    CommBytesInHint = 534,              // Insert the Number Bytes in Input for the Converter, between 0 and 244
    CommBytesOut = 535,                 // Number Byte Out
    CommBytesOutHint = 536,             // Insert the Number Bytes in Output from the Converter, between 0 and 244
    ErrorCommIdDevice = 537,            // Error PROFIBUS!! ID Device must be between 1 and 125
    ErrorCommBytesIn = 538,             // Error PROFIBUS!! Number Bytes Input must be between 0 and 244
    ErrorCommBytesOut = 539,            // Error PROFIBUS!! Number Bytes OutPut must be between 0 and 244
    RulesCaption = 800,                 // Set EtherNet/IP Slaves Access
    RulesDescription = 801,             // Set EtherNet/IP Slaves Access
    RulesOk = 802,                      // OK
    RulesCancel = 803,                  // Cancel
    RulesDeleteRow = 804,               // Delete Row
    RulesInsertRow = 805,               // Insert Row
    RulesCopyRow = 806,                 // Copy Row
    RulesPasteRow = 807,                // Paste Row
    RulesOkHint = 808,                  // Check the table and Save the connections
    RulesCancelHint = 809,              // Exit and Discard the changes of the table
    RulesDeleteRowHint = 810,           // Delete the Selected Row in the table
    RulesInsertRowHint = 811,           // Insert a Row in the Table
    RulesCopyRowHint = 812,             // Copy all Fields of the Selected Row
    RulesPasteRowHint = 813,            // Paste the Copied Fields in the Selected Row
    RulesColumnNumber = 814,            // N
    RulesColumnEnable = 815,            // Enable
    RulesColumnIpAddress = 816,         // IP Address
    RulesColumnStartInput = 817,        // Start Input
    RulesColumnNumInput = 818,          // Num Input
    RulesColumnStartOutput = 819,       // Start Output
    RulesColumnNumOutput = 820,         // Num Output
    RulesColumnTimePoll = 821,          // Time Poll
    RulesColumnMnemonic = 822,          // Mnemonic
    RulesEnableHint = 823,              // Enable or Disable the Row
    RulesIpAddressHint = 824,           // Insert the IP Address of EtherNet/IP Slave
    RulesStartInputHint = 825,          // Insert the Index of First Input Byte of Slave to Save
    RulesNumInputHint = 826,            // Insert the Number of Input Bytes to Save
    RulesStartOutputHint = 827,         // Insert the Index of First Output Byte of Slave to Write
    RulesNumOutputHint = 828,           // Insert the Number of Output Bytes to Write
    RulesTimePollHint = 829,            // Insert the Time between the Data Request of Slave. expressed in milliseconds
    RulesMnemonicHint = 830,            // Description of Slave EtherNet/IP
    ErrorRow = 831,                     // Error row
    ErrorRuleIpAddress = 832,           // !! IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)
    ErrorRuleStartInput = 833,          // !! Start Input must be major or equal to 0
    ErrorRuleNumInput = 834,            // !! Num Input must be major or equal to 0
    ErrorRuleStartOutput = 835,         // !! Start Output must be major or equal to 0
    ErrorRuleNumOutput = 836,           // !! Num Output must be major or equal to 0
    ErrorRulePollTime = 837,            // !! Poll Time must be between 1 and 100000000
    ErrorTotalInputBytes = 838,         // Error!! The Total Number of Input Bytes must be between 0 and
    ErrorTotalOutputBytes = 839,        // Error!! The Total Number of Output Bytes must be between 0 and
    RulesAskDeleteRow = 840,            // Are you sure to delete the Row number
    RulesColumnInstanceTO = 841,        // Instance T > O
    RulesColumnInstanceOT = 842,        // Instance O > T
    RulesInstanceTOHint = 843,          // Insert the Instance Target To Oginator (T > O). Default Value 1
    RulesInstanceOTHint = 844,          // Insert the Instance Oginator To Target (O > T). Default Value 1
    ErrorRuleInstanceTO = 845,          // !! Instance T > O must be between 0 and 65535. Default Value 1
    ErrorRuleInstanceOT = 846,          // !! Instance O > T must be between 0 and 65535. Default Value 1
    RulesColumnConnPointTO = 847,       // Conn. Point T > O
    RulesColumnConnPointOT = 848,       // Conn. Point O > T
    RulesConnPointTOHint = 849,         // Insert the Connection Point Target To Oginator (T > O). Default Value 100
    RulesConnPointOTHint = 850,         // Insert the Connection Point Oginator To Target (O > T). Default Value 101
    ErrorRuleConnPointTO = 851,         // !! Connection Point T > O must be between 0 and 65535. Default Value 100
    ErrorRuleConnPointOT = 852,         // !! Connection Point O > T must be between 0 and 65535. Default Value 101
    RulesColumnDimHeaderTO = 853,       // Dim Header T > O
    RulesColumnDimHeaderOT = 854,       // Dim Header O > T
    RulesDimHeaderTOHint = 855,         // Insert the Dimension Header Target To Oginator (T > O). Default Value 0
    RulesDimHeaderOTHint = 856,         // Insert the Dimension Header Oginator To Target (O > T). Default Value 4
    ErrorRuleDimHeaderTO = 857,         // !! Dimension Header T > O must be between 0 and 7. Default Value 0
    ErrorRuleDimHeaderOT = 858,         // !! Dimension Header O > T must be between 0 and 7. Default Value 4
    RulesImportEds = 859,               // Import EDS
    RulesImportEdsHint = 860,           // Import a slave EtherNet/IP from EDS File
    RulesColumnEnableKey = 861,         // Enable
    RulesColumnElectronicKey = 862,     // Electronic Key
    RulesEnableKeyHint = 863,           // Enable Elctronic Key
    RulesElectronicKeyHint = 864,       // Insert Elctronic Key bytes. 8 bytes
    RulesColumnEnableSegment = 865,     // Enable
    RulesColumnDataSegment = 866,       // Data Segment
    RulesEnableSegmentHint = 867,       // Enable Data Segment
    RulesDataSegmentHint = 868,         // Insert Data Segment bytes. Max 510 bytes
    ErrorRuleKeyByteWrong =
        869, // !! Eletronic Key one or more bytes are wrong. Bytes must have a value between 0 and 255
    ErrorRuleKeyByteCount = 870, // !! Eletronic Key must contain 8 bytes
    ErrorRuleKeyEmpty = 871,     // !! Eletronic Key must contain 8 bytes
    ErrorRuleSegmentByteWrong =
        872, // !! Data Segment one or more bytes are wrong. Bytes must have a value between 0 and 255
    ErrorRuleSegmentTooLong = 873,         // !! Data Segment must at max 510 bytes
    ErrorRuleSegmentEmpty = 874,           // !! Data Segment must contain at least one byte
    RulesColumnResetData = 875,            // Reset Data
    RulesResetDataHint = 876,              // Enable or Disable the Reset Data if EtherNet/IP Slave fails
    RulesRowWithoutAddress = 877,          // Row
    RulesAskSaveRowsBeforeNoAddress = 878, //  has no IP Address: the rows after it will not be saved. Save anyway?
    RulesTotalIn = 879,                    // In
    RulesTotalOut = 880,                   // Out
    UpdateCaption = 1002,                  // Update Device by Ethernet (UDP)
    UpdateDescription = 1003,              // Update Device Using the Ethernet Port
    UpdateIpAddressLabel = 1006,           // Insert the IP Address of Device
    UpdateOptionsLabel = 1014,             // Select Update Options
    UpdateFirmwareAndConfiguration = 1015, // Firmware + Configuration
    UpdateFirmware = 1016,                 // Firmware
    UpdateConfiguration = 1017,            // Configuration
    UpdateReadBack = 1018,                 // Read Back
    UpdateCancel = 1019,                   // Cancel
    UpdateExecute = 1020,                  // Execute Update Firmware
    UpdateIpOctet1Hint = 1021,             // Insert first byte of IP Address
    UpdateOptionsHint = 1032,              // Select the operation to do in update
    UpdateReadBackHint = 1033,             // Enable or disable the possibility to read back the Firmware/Configuration
    UpdateCancelHint = 1034,               // Exit without to do the Update
    UpdateExecuteHint = 1035,              // Start the update of Device
    UpdateDeviceNotFound = 1036,           // Device Not Found!
    ErrorCheckIpAddress = 1037,            // Error!!! Check the Ip Address
    UpdateWaitingForUpdater = 1038,        // Waiting for the updater to end...
    AskOverwriteRow = 1100,                // Row Already used. Do you want to overwrite the values?
    ErrorPasteWrongColumns = 1101,         // Error in the Copy values!!! Copy a valid row before Paste it
    ErrorPasteNothingCopied = 1102,        // Error!!! Copy a valid row before Paste it
    AskOverwriteFile = 1103,               // File already exists! Do you want to overwrite the file?
    ErrorGsdNeedsCommunication =
        1104,                    // Error! Please set the Set Communication Parameter before to create the GSD file
    RulesTotalsForm = 1200,      // %1 / %2
    RulesTotalsSeparator = 1201, //  · (between the two totals)
    RulesTotalsHint =
        1202, // the sum of "%1" of the enabled rows; its limit is the PROFIBUS setting "%2" of Set Communication
    BuiltInLanguageName = 1240,    // English
    UpdateWaitingForEcho = 1241,   // Waiting for the answer of the device...
    ErrorUpdaterNotStarted = 1242, // The updater program could not be started:
    GsdSaveCaption = 1243,         // Save the GSD File for PROFIBUS
    DataSegErrorBitRange = 1300,   // Param Number %d. The Value must fit in its %d bits: between %d and %d
    DataSegColumnAssembly = 1304,  // Assembly
    EdsReadingFile = 1307,         // Reading the EDS file...
    IoMapButton = 1400,            // I/O Map
    IoMapButtonHint = 1401,        // Show which PROFIBUS byte carries which adapter byte
    IoMapCaption = 1402,           // I/O Map
    IoMapTitle = 1403,             // PROFIBUS Process Data of the Connections
    IoMapAreaToMaster = 1404,      // Adapters → PROFIBUS master
    IoMapAreaFromMaster = 1405,    // PROFIBUS master → adapters
    IoMapGsdInputModules = 1406,   // GSD input modules
    IoMapGsdOutputModules = 1407,  // GSD output modules
    IoMapBytesUsed = 1408,         // %1 of %2 bytes used
    IoMapCloseButton = 1409,       // Close
    IoMapCloseHint = 1410,         // Close the I/O map
    IoMapExportButton = 1411,      // Export
    IoMapExportHint = 1412,        // Save the map as a table for the PLC program (CSV or JSON)
    IoMapHoverByte = 1413,         // Byte %1 of the area
    IoMapHoverModule = 1414,       // GSD module %1, byte %2
    IoMapHoverNoModule = 1415,     // In no GSD module
    IoMapHoverConnection = 1416,   // Row %1 (%2), adapter byte %3
    IoMapHoverFree = 1417,         // Free byte
    IoMapHoverPastEnd = 1418,      // Past the end of the area
    IoMapFindings = 1419,          // Findings
    IoMapFindingPastEnd =
        1420,                  // %1: row %2 (%3) runs past the end of the area: bytes %4 to %5, the area holds %6 bytes
    IoMapFindingUnused = 1421, // %1: no connection uses the %2 bytes of the area
    IoMapFindingSharedModule = 1422,      // %1: GSD module %2 holds bytes of rows %3 (their data may not be consistent)
    IoMapNoFindings = 1423,               // No findings
    IoMapFilterCsv = 1424,                // Table for the PLC program (*.csv)
    IoMapFilterJson = 1425,               // JSON (*.json)
    IoMapFree = 1426,                     // Free
    IoMapNoAddress = 1427,                // no address
    ReportTitle = 1440,                   // Commissioning Report
    ReportProject = 1441,                 // Project
    ReportDate = 1442,                    // Date
    ReportCommSettings = 1443,            // Communication Settings
    ReportIpAddress = 1444,               // IP address
    ReportSubnetMask = 1445,              // Subnet mask
    ReportGateway = 1446,                 // Default gateway
    ReportNoGateway = 1447,               // none
    ReportStationAddress = 1448,          // PROFIBUS station address
    ReportBytesToMaster = 1449,           // Bytes adapters → PROFIBUS master
    ReportBytesFromMaster = 1450,         // Bytes PROFIBUS master → adapters
    ReportConnections = 1451,             // Connections
    ReportRow = 1452,                     // Row
    ReportOffsetToMaster = 1453,          // Offset to master
    ReportOffsetFromMaster = 1454,        // Offset from master
    ReportIoMap = 1455,                   // I/O Map
    ReportGsdModules = 1456,              // GSD Modules
    ReportModule = 1457,                  // Module
    ReportDirection = 1458,               // Direction
    ReportOffset = 1459,                  // Offset
    ReportLength = 1460,                  // Length
    ReportImage = 1461,                   // Configuration Image
    ReportChecksum = 1462,                // Checksum
    ReportImageLength = 1463,             // Length in bytes
    ReportImageError = 1464,              // The configuration image cannot be compiled:
    ReportDefaultsShown = 1465,           // No communication settings saved yet: the values shown are the defaults
    ReportAdapterByte = 1467,             // Adapter byte
    ReportByteInModule = 1468,            // Byte in module
    EdsConnectionCaption = 2300,          // EtherNet/IP EDS Decode - Select the Connection to use
    EdsConnectionDescription = 2301,      // Select the Connection To use
    EdsConnectionOk = 2302,               // OK
    EdsConnectionCancel = 2303,           // Cancel
    EdsConnectionOkHint = 2304,           // Confirm the Connection to use with the EtherNet/IP Device
    EdsConnectionCancelHint = 2305,       // Exit without select any EtherNet/IP Device Connection
    EdsConnectionColumnNumber = 2306,     // Connection
    EdsConnectionColumnName = 2307,       // Connection Name
    EdsConnectionColumnHelp = 2308,       // Help String
    EdsConnectionColumnInstanceOT = 2309, // Instance O > T
    EdsConnectionColumnConnPointOT = 2310, // Conn. Point O > T
    EdsConnectionColumnInstanceTO = 2311,  // Instance T > O
    EdsConnectionColumnConnPointTO = 2312, // Conn. Point T > O
    EdsConnectionColumnDimHeaderOT = 2313, // Dim Header O > T
    EdsConnectionColumnDimHeaderTO = 2314, // Dim Header T > O
    ErrorNoValidConnection = 2315,         // Error!! No Valid Connection found
    DataSegCaption = 2400,                 // EtherNet/IP Data Segment Editor
    DataSegDescription = 2401,             // EtherNet/IP Data Segment Editor
    DataSegOk = 2402,                      // OK
    DataSegCancel = 2403,                  // Cancel
    DataSegOkHint = 2404,                  // Confirm and save the Data Segment octet string
    DataSegCancelHint = 2405,              // Exit without save the Data Segment
    DataSegColumnParam = 2406,             // Param
    DataSegColumnName = 2407,              // Name
    DataSegColumnNumBytes = 2408,          // Num Bytes
    DataSegColumnDataType = 2409,          // Data Type
    DataSegColumnValue = 2410,             // Value
    DataSegColumnDefault = 2411,           // Default
    DataSegColumnMin = 2412,               // Min
    DataSegColumnMax = 2413,               // Max
    DataSegColumnValueInt = 2414,          // Value (int)
    ErrorDataSegInteger = 2415,            // Param Number %d. The Value must be between %d and %d
    ErrorDataSegReal = 2416,               // Param Number %d. The Value must be between %n and %n

    // Entries 1800..1879: the address checks of the communication settings, the EDS import's sizes
    // and names, the data segment editor's types and units, the rows the rules file leaves out.
    ErrorCommIpOctet1Form =
        1800, // Error EtherNet/IP Master!! IP Address 1 must be written with one to three digits, without blanks
    ErrorCommIpOctet2Form =
        1801, // Error EtherNet/IP Master!! IP Address 2 must be written with one to three digits, without blanks
    ErrorCommIpOctet3Form =
        1802, // Error EtherNet/IP Master!! IP Address 3 must be written with one to three digits, without blanks
    ErrorCommIpOctet4Form =
        1803, // Error EtherNet/IP Master!! IP Address 4 must be written with one to three digits, without blanks
    ErrorCommSubnetOctet1Form =
        1804, // Error EtherNet/IP Master!! SUBNET Mask 1 must be written with one to three digits, without blanks
    ErrorCommSubnetOctet2Form =
        1805, // Error EtherNet/IP Master!! SUBNET Mask 2 must be written with one to three digits, without blanks
    ErrorCommSubnetOctet3Form =
        1806, // Error EtherNet/IP Master!! SUBNET Mask 3 must be written with one to three digits, without blanks
    ErrorCommSubnetOctet4Form =
        1807, // Error EtherNet/IP Master!! SUBNET Mask 4 must be written with one to three digits, without blanks
    ErrorCommGatewayOctet1Form =
        1808, // Error EtherNet/IP Master!! GATEWAY IP 1 must be written with one to three digits, without blanks
    ErrorCommGatewayOctet2Form =
        1809, // Error EtherNet/IP Master!! GATEWAY IP 2 must be written with one to three digits, without blanks
    ErrorCommGatewayOctet3Form =
        1810, // Error EtherNet/IP Master!! GATEWAY IP 3 must be written with one to three digits, without blanks
    ErrorCommGatewayOctet4Form =
        1811, // Error EtherNet/IP Master!! GATEWAY IP 4 must be written with one to three digits, without blanks
    ErrorCommSubnetMaskForm =
        1812, // Error EtherNet/IP Master!! The SUBNET Mask must be a run of ones followed by zeros (Ex. 255.255.255.0)
    ErrorCommIpIsNetwork =
        1813, // Error EtherNet/IP Master!! The IP Address is the network address of its subnet: no device can use it
    ErrorCommIpIsBroadcast =
        1814, // Error EtherNet/IP Master!! The IP Address is the broadcast address of its subnet: no device can use it
    ErrorCommGatewayOutsideSubnet = 1815, // Error EtherNet/IP Master!! The GATEWAY IP must be inside the subnet of the
                                          // IP Address and the SUBNET Mask
    RulesTotalInDirection = 1816,         // (adapters → PROFIBUS master)
    RulesTotalOutDirection = 1817,        // (PROFIBUS master → adapters)
    RulesCutEnabled = 1818,               // Row %1 has no IP Address: the rows after it are not saved or counted
    RulesCutDisabled = 1819,              // Row %1 has no IP Address: the rows after it are not saved
    IoMapFindingRowsNotSaved =
        1820, // Row %1 has no IP Address: the rows after it are not saved, so this map leaves them out
    EdsConnectionColumnSizeOT = 1821, // Size O > T
    EdsConnectionColumnSizeTO = 1822, // Size T > O
    RulesKeyNotSent = 1823,           // The Electronic Key is not sent: its Enable is off
    RulesSegmentNotSent = 1824,       // The Data Segment is not sent: its Enable is off
    DataSegColumnUnits = 1825,        // Units
};

// The entry count places after first, for runs of entries numbered in a row (the address octets).
constexpr TextId textIdAt(TextId first, int count)
{
    return static_cast<TextId>(static_cast<int>(first) + count);
}

} // namespace qx
