/*
 * Loads picture files into shared RGB32 images and turns a loaded picture back into the path text
 * that is stored for it. A null reference stands for no picture.
 */
#include "controls/picture.h"

#include "runtime/error.h"

#include <QImageReader>

#include <filesystem>

namespace zam::controls {

namespace fs = std::filesystem;

bool HasPicture(const PictureRef& picture) {
    return picture && picture->image.width() != 0 && picture->image.height() != 0;
}

// An empty path gives null without an error, while a missing or unreadable file raises one.
// Relative paths are taken from `baseFolder`.
PictureRef LoadPicture(const std::string& path, const std::string& baseFolder) {
    if (path.empty()) return nullptr;
    fs::path file(path);
    if (file.is_relative() && !baseFolder.empty()) file = fs::path(baseFolder) / file;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) runtime::raise(runtime::err::FileNotFound, "File not found");
    QImageReader reader(QString::fromStdString(file.string()));
    QImage image = reader.read();
    if (image.isNull()) runtime::raise(481, "Invalid picture");
    auto picture = std::make_shared<Picture>();
    picture->image = image.convertToFormat(QImage::Format_RGB32);
    picture->path = fs::absolute(file, ec).lexically_normal().string();
    return picture;
}

std::string StoredPicturePath(const PictureRef& picture, const std::string& baseFolder) {
    if (!picture) return {};
    if (baseFolder.empty()) return picture->path;
    std::error_code ec;
    // Both paths must be absolute to be compared. With base /app, the picture /app/img/a.png is
    // stored as img/a.png, while /other/a.png would start with ".." and keeps its full path.
    const fs::path base = fs::absolute(baseFolder, ec).lexically_normal();
    const fs::path rel = fs::path(picture->path).lexically_relative(base);
    if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
    return picture->path;
}

} // namespace zam::controls
