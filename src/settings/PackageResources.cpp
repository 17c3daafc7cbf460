#include "settings/LauncherConfig.h"

namespace settings {

bool LauncherConfig::LoadPackageImage(const std::string& entryName, QImage& image) const {
    std::vector<unsigned char> bytes;
    if (!ReadPackageEntry(entryName, bytes, MaxPictureBytes)) {
        Fail("读取图片失败");
        return false;
    }
    // Pictures saved as JPEG or BMP under a ".png" name are common: the content decides.
    return image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
}

bool LauncherConfig::LoadPackageBitmap(const std::string& entryName, QImage& bitmap) const {
    if (!LoadPackageImage(entryName, bitmap)) {
        return false;
    }
    // Kept with its alpha for the translucent windows.
    bitmap = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}

QImage CropBitmap(const QImage& source, int x, int y, int width, int height) {
    return source.copy(x, y, width, height);
}

}  // namespace settings
