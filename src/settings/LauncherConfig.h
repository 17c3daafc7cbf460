#pragma once

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "ini/IniReader.h"
#include "settings/LauncherSettings.h"
#include "zip/MappedFile.h"
#include "zip/ZipReader.h"

namespace settings {

// The most a package entry may unpack to. An entry claiming more is refused before anything is
// allocated: the demo cg.txt is 7 KB and a full one with every numbered section a few hundred KB;
// a full-screen picture stays under 8 MiB even stored as BMP; launcher movies run to a few MiB.
constexpr uint32_t MaxSettingsTextBytes = 1u << 20;
constexpr uint32_t MaxPictureBytes = 32u << 20;
constexpr uint32_t MaxPackageEntryBytes = 64u << 20;

// Shows a start-up failure to the user (text, title), UTF-8.
using ShowMessageFn = std::function<void(const std::string& text, const std::string& title)>;

// The client's settings and the configuration package appended to its executable.
class LauncherConfig {
public:
    // Messages go to the platform's message box unless another presenter is given.
    LauncherConfig();
    explicit LauncherConfig(ShowMessageFn showMessage);

    // Opens the package appended to the running executable.
    bool OpenPackage();
    // Opens the package appended to the executable file at path.
    bool OpenPackageFile(const std::string& path);

    bool LoadIniFromPackage(const std::string& entryName);
    bool LoadSettings();

    const LauncherSettings& Settings() const { return m_settings; }
    ZipArchive* Package() const { return m_package.get(); }

    // Extracts a whole package entry (exact name); false when it is missing, unreadable, damaged
    // or larger than maxBytes.
    bool ReadPackageEntry(const std::string& entryName, std::vector<unsigned char>& bytes,
                          uint32_t maxBytes = MaxPackageEntryBytes) const;

    // Decode a picture entry (PNG, JPEG, BMP, ... recognised from its bytes); a missing entry
    // shows "读取图片失败".
    bool LoadPackageImage(const std::string& entryName, QImage& image) const;
    bool LoadPackageBitmap(const std::string& entryName, QImage& bitmap) const;

private:
    void Fail(const char* text, const char* title = "启动失败") const;

    ShowMessageFn m_showMessage;
    MappedFile m_executable;
    ZipArchivePtr m_package;
    IniReader m_ini;
    LauncherSettings m_settings;
};

// A copy of the rectangle of the source.
QImage CropBitmap(const QImage& source, int x, int y, int width, int height);

}  // namespace settings
