#pragma once
#include "controls/properties.h"

#include <optional>
#include <string>
#include <string_view>

// The stored form of the list control's properties: one section of a settings file, one line
// per key named as the property (module/controls/README.md describes each value's text).
namespace zam::controls {

class MorphListModel;

// The text a value is stored as; pictures as their path, relative to `pictureFolder` when
// they lie inside it.
std::string StoredText(PropType type, const PropertyValue& value, const std::string& pictureFolder = {});
// The value a stored text stands for, or nullopt when it does not read as one (the caller then
// takes the default). A picture that does not load reads as none.
std::optional<PropertyValue> ParseStored(PropType type, std::string_view text, const std::string& pictureFolder = {});

// The property storage of one control: a section of a settings file, named by the host.
class PropertyBag {
public:
    PropertyBag(std::string file, std::string section, std::string pictureFolder = {});

    // Reads the section once and loads the control from it (missing keys take their defaults).
    void ReadProperties(MorphListModel& model) const;
    // Writes every stored key in one replacement of the file; false when the file was not written.
    bool WriteProperties(const MorphListModel& model) const;

    const std::string& file() const { return file_; }
    const std::string& section() const { return section_; }
    const std::string& pictureFolder() const { return pictureFolder_; }

private:
    std::string file_;
    std::string section_;
    std::string pictureFolder_;
};

} // namespace zam::controls
