#pragma once
#include <QImage>

#include <memory>
#include <string>

namespace zam::controls {

// A loaded picture and the path it came from (what the stored form keeps).
struct Picture {
    QImage image;
    std::string path;
};
using PictureRef = std::shared_ptr<const Picture>;

// True for a picture that is set and has a non-zero width and height.
bool HasPicture(const PictureRef& picture);

// Loads a picture file through Qt: an empty path gives none; a missing file fails with error 53,
// one that does not read as a picture with 481 ("Invalid picture"). A relative path is taken
// from `baseFolder` when one is given.
PictureRef LoadPicture(const std::string& path, const std::string& baseFolder = {});

// The path as stored: relative to `baseFolder` when the file lies inside it, else as loaded.
std::string StoredPicturePath(const PictureRef& picture, const std::string& baseFolder);

} // namespace zam::controls
