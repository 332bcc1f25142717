#include "host/general_class.h"

#include "host/settings_file.h"
#include "runtime/error.h"
#include "ui/message_box.h"

namespace zam::host {

std::string ZAMAudGeneralClass::ReadINISettings() const {
    try {
        const IniValue value = readINIValue(iniName_, section_, key_);
        if (isEmptyValue(value))
            runtime::raise(runtime::err::ObjectErrorBase + 1514, "Initialization File Error!", "CReadINI.ReadINISettings");
        return iniText(value);
    } catch (...) {
        const runtime::ErrorInfo e = runtime::currentError();
        ui::msgBox("Error Number: " + std::to_string(e.number) + "\r\nError Description: " + e.description,
                   ui::mb::Critical + ui::mb::OKOnly, "Initialization File Error");
        // The caller learns of the failure too; an empty text would look like a value.
        throw;
    }
}

} // namespace zam::host
