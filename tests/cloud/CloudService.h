// The test's side of the stand-in cloud libraries. It steers them, and reads their calls, through files in a folder,
// which works as well when they run in another process. Native tests only; made before the libraries are used.
#pragma once

#include "support/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace test {

class CloudService {
public:
    // `binFolder` is the "bin" folder of the build whose stand-ins are wanted.
    CloudService(const std::string& binFolder, uint16_t devicePort) : m_standIns(binFolder + "/../stand-ins/")
    {
        setenv("TALMORA_CLOUD_FOLDER", m_folder.Path().c_str(), 1);
        WriteText(m_folder.Path("calls"), "");
        Set("target", devicePort);
    }

    // At once, as the product may be loading it meanwhile.
    void Install(const std::string& folder, const std::string& name, const std::string& asName = "") const
    {
        const std::string target = folder + "/" + (asName.empty() ? name : asName);
        std::filesystem::copy_file(m_standIns + name, target + ".part");
        std::filesystem::rename(target + ".part", target);
    }

    // "login", "statesKnown", "online" (all 1 at first), "ust" (3), "hold", "refusal" (0).
    void Set(const std::string& name, int value) const
    {
        WriteText(m_folder.Path("next"), std::to_string(value));
        std::filesystem::rename(m_folder.Path("next"), m_folder.Path(name));
    }

    // Those that begin so, as "AddPort camera 1 0 20000".
    std::vector<std::string> Calls(const std::string& beginning = "") const
    {
        std::vector<std::string> calls;
        std::istringstream log(ReadText(m_folder.Path("calls")));
        for (std::string line; std::getline(log, line);)
            if (line.starts_with(beginning))
                calls.push_back(line);
        return calls;
    }

    size_t Count(const std::string& beginning) const { return Calls(beginning).size(); }

private:
    const std::string m_standIns;
    const TempFolder m_folder;
};

} // namespace test
