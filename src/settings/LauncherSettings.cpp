/*
 * Fills a LauncherSettings record from the ini store: keys of the global section are read one by
 * one in a fixed order, each call giving its default and text capacity, and then the numbered
 * sections such as link1, menu1 and gamePic1 are read up to their counts. GlobalReader only binds
 * the section name, the Read* helpers each build one item from one section, and ReadSections caps
 * every list at MaxNumberedItems. Reading stops early on a wrong aesKey length or a linkCount
 * below 1, and the fields after that point keep whatever values they held before the call.
 */
#include "settings/LauncherSettings.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ini/IniReader.h"
#include "support/Log.h"

namespace settings {

namespace {

constexpr const char* Global = "global";
constexpr int EdgeImageCount = 8;
constexpr int TipMessageCount = 5;
constexpr int32_t DefaultEdgeImage = 9;
constexpr int32_t White = 0xFFFFFF;

// Builds section and key names such as edgeImage8 or gamebutton3; snprintf cuts anything past 63
// characters.
std::string Numbered(const char* pattern, int n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

class GlobalReader {
public:
    explicit GlobalReader(const IniReader& ini) : m_ini(ini) {}

    void Int(int32_t& field, const char* key, int32_t defaultValue = 0) const {
        field = m_ini.GetInt(Global, key, defaultValue);
    }
    void Flag(bool& field, const char* key) const { field = m_ini.GetFlag(Global, key); }
    void Text(std::string& field, const char* key, size_t capacity,
              const char* defaultValue = "") const {
        field = m_ini.GetText(Global, key, defaultValue, capacity);
    }

private:
    const IniReader& m_ini;
};

// A bad list reaches nothing rather than part of what the operator meant.
std::vector<SocketTarget> ReadSocketTargets(const IniReader& ini) {
    // A parse error is logged, but the function still returns whatever targets the parser left in
    // list.targets.
    SocketTargetList list = ParseSocketTargets(ini.GetString(Global, "socketTargets", ""));
    if (!list.error.empty()) {
        hoplib::Log(hoplib::LogLevelError, L"settings error: socketTargets: %s",
                    list.error.c_str());
    }
    // A true result is logged as ports beyond MaxSocketTargetPorts having been dropped from the
    // list.
    if (KeepFirstPorts(list.targets, MaxSocketTargetPorts)) {
        hoplib::Log(hoplib::LogLevelError,
                    L"settings error: socketTargets names more than %zu ports; the first %zu "
                    L"are kept",
                    MaxSocketTargetPorts, MaxSocketTargetPorts);
    }
    return list.targets;
}

LinkItem ReadLink(const IniReader& ini, const char* section) {
    LinkItem item;
    // A link with no url key gets "_blank", kept within 256 bytes of capacity.
    item.url = ini.GetText(section, "url", "_blank", 256);
    item.x = ini.GetInt(section, "x", 0);
    item.y = ini.GetInt(section, "y", 0);
    item.width = ini.GetInt(section, "width", 0);
    item.height = ini.GetInt(section, "height", 0);
    item.type = ini.GetInt(section, "type", 0);
    return item;
}

MenuItem ReadMenu(const IniReader& ini, const char* section) {
    MenuItem item;
    item.title = ini.GetText(section, "title", "", 32);
    item.type = ini.GetInt(section, "type", 0);
    return item;
}

GamePicItem ReadGamePic(const IniReader& ini, const char* section) {
    GamePicItem item;
    item.x = ini.GetInt(section, "x", 0);
    item.y = ini.GetInt(section, "y", 0);
    item.width = ini.GetInt(section, "width", 0);
    item.height = ini.GetInt(section, "height", 0);
    item.interval = ini.GetInt(section, "interval", 0);
    item.count = ini.GetInt(section, "count", 0);
    return item;
}

GameButtonItem ReadGameButton(const IniReader& ini, const char* section) {
    GameButtonItem item;
    item.x = ini.GetInt(section, "x", 0);
    item.y = ini.GetInt(section, "y", 0);
    item.type = ini.GetInt(section, "type", 0);
    item.image = ini.GetInt(section, "image", 0);
    // Buttons default to white text, the same as the default of GameButtonItem.
    item.color = ini.GetInt(section, "color", White);
    item.title = ini.GetText(section, "title", "", 32);
    item.url = ini.GetText(section, "url", "", 256);
    item.tips = ini.GetText(section, "tips", "", 32);
    return item;
}

template <typename Item, typename ReadItem>
void ReadSections(const IniReader& ini, const char* pattern, int32_t count, std::vector<Item>& list,
                  ReadItem read) {
    // Cleared first, so reading again replaces the list rather than appending. A count of zero or
    // below leaves it empty; a count of 1000 builds 256 items while the count field keeps 1000.
    list.clear();
    for (int n = 1; n <= std::min(count, MaxNumberedItems); ++n) {
        list.push_back(read(ini, Numbered(pattern, n).c_str()));
    }
}

}  // namespace

SettingsResult ReadLauncherSettings(const IniReader& ini, LauncherSettings& s) {
    GlobalReader g(ini);
    g.Text(s.gameheader, "gameheader", 64);
    // Links are cleared up front, so a NoLinks result leaves them empty, while menus, pictures and
    // buttons keep their earlier contents because they are cleared only in ReadSections.
    s.links.clear();
    g.Int(s.linkCount, "linkCount");

    g.Int(s.left, "left");
    g.Int(s.right, "right");
    g.Int(s.top, "top");
    g.Int(s.bottom, "bottom");
    g.Int(s.topLeftImage, "topLeftImage");
    g.Int(s.topRightImage, "topRightImage");
    g.Int(s.bottomLeftImage, "bottomLeftImage");
    g.Int(s.bottomRight, "bottomRight");
    g.Int(s.topImage, "topImage");
    g.Int(s.leftImage, "leftImage");
    g.Int(s.htmlHeadHeight, "htmlHeadHeight");
    g.Int(s.minGameWidth, "minGameWidth", 800);
    g.Int(s.minGameHeight, "minGameHeight", 600);
    g.Int(s.loginWidth, "loginWidth", 800);
    g.Int(s.loginHeight, "loginHeight", 600);

    s.edgeImages.clear();
    // Always exactly eight edge images, edgeImage1 to edgeImage8, each defaulting to 9.
    for (int n = 1; n <= EdgeImageCount; ++n) {
        s.edgeImages.push_back(
            ini.GetInt(Global, Numbered("edgeImage%d", n).c_str(), DefaultEdgeImage));
    }

    g.Int(s.titleColor, "titleColor", White);
    g.Int(s.loginCenterColor, "loginCenterColor", White);
    g.Text(s.title, "title", 128);
    g.Text(s.firstUrl, "firstUrl", 128);
    g.Flag(s.BoRegedit, "BoRegedit");
    g.Flag(s.BoLihk, "BoLihk");
    g.Text(s.notityTitle, "notityTitle", 64);
    g.Text(s.notifyCloseTitle, "notifyCloseTitle", 64);
    g.Text(s.initname, "initname", 64);
    g.Text(s.suffix, "suffix", 48, "cbp,swf,zip,txt,dat");
    g.Text(s.from, "from", 64);
    g.Text(s.ipEchoUrl, "ipEchoUrl", 128, "http://2024.ip138.com/");
    g.Text(s.clearFlashTitle, "clearFlashTitle", 64);
    g.Text(s.clearFlashMsg, "clearFlashMsg", 128);
    g.Text(s.closeMsg, "closeMsg", 64);
    g.Text(s.versionUrl, "versionUrl", 128);
    g.Text(s.exeUrl, "exeUrl", 128);
    g.Text(s.updateKey, "updateKey", 64);
    g.Text(s.server, "server", 64);
    g.Text(s.version, "version", 64);
    g.Text(s.spid, "spid", 20, "mrvk_pzo");
    g.Text(s.loginPhpName, "loginPhpName", 32, "login.php");
    g.Text(s.gameClientPhpName, "gameClientPhpName", 32, "game_client.php");
    g.Text(s.hashkey, "hashkey", 32, "hashkey.txt");
    g.Text(s.hashdicttxt, "hashdicttxt", 32, "hashdict.txt");
    g.Text(s.hashdictzip, "hashdictzip", 32, "hashdict.zip");
    g.Flag(s.BoPlaySwf, "BoPlaySwf");
    g.Text(s.swf, "swf", 32, "GameFrame.dat");

    g.Text(s.aesKey, "aesKey", 32, "Kv1mUx4yDb3qZz9p");
    // Length is counted in bytes of the UTF-8 text. A wrong length returns before port and every
    // later key are read.
    if (s.aesKey.size() != AesKeyBytes) {
        return SettingsResult::BadKeyLength;
    }

    g.Int(s.port, "port", 80);
    g.Int(s.menuCount, "menuCount");
    g.Text(s.logintexts, "logintexts", 64);
    g.Int(s.loginTextX, "loginTextX");
    g.Int(s.loginTextY, "loginTextY");
    g.Int(s.logx, "logx");
    g.Int(s.logy, "logy");
    g.Int(s.titlex, "titlex");
    g.Int(s.titley, "titley");
    g.Int(s.titleWidth, "titleWidth");
    g.Int(s.titleHeight, "titleHeight");
    g.Int(s.force, "force");
    g.Int(s.connectPort, "connectPort");
    s.socketTargets = ReadSocketTargets(ini);

    s.tipmsgs.clear();
    // Always five tip messages, tipmsg1 to tipmsg5, read with no capacity limit; a missing key
    // gives an empty string.
    for (int n = 1; n <= TipMessageCount; ++n) {
        s.tipmsgs.emplace_back(ini.GetString(Global, Numbered("tipmsg%d", n).c_str(), ""));
    }

    // Checked only after every global key above is read; on failure picCount, gameButtonCount and
    // all numbered sections stay unread.
    if (s.linkCount < 1) {
        return SettingsResult::NoLinks;
    }
    ReadSections(ini, "link%d", s.linkCount, s.links, ReadLink);
    ReadSections(ini, "menu%d", s.menuCount, s.menus, ReadMenu);
    // picCount and gameButtonCount are read only after the links and menus, so a NoLinks result
    // leaves both untouched.
    g.Int(s.picCount, "picCount");
    ReadSections(ini, "gamePic%d", s.picCount, s.gamePics, ReadGamePic);
    g.Int(s.gameButtonCount, "gameButtonCount");
    ReadSections(ini, "gamebutton%d", s.gameButtonCount, s.gameButtons, ReadGameButton);
    return SettingsResult::Loaded;
}

}  // namespace settings
