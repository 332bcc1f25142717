#pragma once
#include <string>

namespace zam::host {

// Lets an outside caller read one value of any settings file of the profile form.
class ZAMAudGeneralClass {
public:
    void Section(const std::string& section) { section_ = section; }
    void Key(const std::string& key) { key_ = key; }
    void ININame(const std::string& iniName) { iniName_ = iniName; }

    // The trimmed value (at most 254 characters). A missing key, section or file, or an empty
    // value, is reported in a message box and then raised as the error 0x800405EA
    // ("Initialization File Error!", source "CReadINI.ReadINISettings").
    std::string ReadINISettings() const;

private:
    std::string section_;
    std::string key_;
    std::string iniName_;
};

} // namespace zam::host
