#pragma once

#include <string>

class CKXXmlNode;

// The settings under "ConfigParam" in the module's element of the configuration file.
struct ZUTAConfig {
    // The element may be null.
    static ZUTAConfig Read(const CKXXmlNode* module);

    // False when someone else in the process starts and stops the device network library.
    bool startsLibrary = true;
    bool autoReconnect = true;
    std::string customId = "C0000";
    // Whether a cloud server goes with its last device.
    bool deletesServers = true;
    // Whether the cloud bridge resolves its server's name itself.
    bool hasFixedServer = false;
    int searchTimeoutMs = 60'000;
};
