#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ini/SocketTargets.h"

namespace settings {

struct LinkItem {
    std::string url;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t type = 0;
};

struct MenuItem {
    std::string title;
    int32_t type = 0;
};

struct GamePicItem {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t interval = 0;
    int32_t count = 0;
};

struct GameButtonItem {
    int32_t x = 0;
    int32_t y = 0;
    int32_t type = 0;
    int32_t image = 0;
    int32_t color = 0xFFFFFF;
    std::string title;
    std::string url;
    std::string tips;
};

// Every setting of cg.txt, named by its key. Texts are UTF-8 and never longer than their capacity
// less one byte.
struct LauncherSettings {
    std::string gameheader;
    int32_t linkCount = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t topLeftImage = 0;
    int32_t topRightImage = 0;
    int32_t bottomLeftImage = 0;
    int32_t bottomRight = 0;
    int32_t topImage = 0;
    int32_t leftImage = 0;
    int32_t htmlHeadHeight = 0;
    int32_t minGameWidth = 800;
    int32_t minGameHeight = 600;
    int32_t loginWidth = 800;
    int32_t loginHeight = 600;
    std::vector<int32_t> edgeImages;
    int32_t titleColor = 0xFFFFFF;
    int32_t loginCenterColor = 0xFFFFFF;
    std::string title;
    std::string firstUrl;
    bool BoRegedit = false;
    bool BoLihk = false;
    std::string notityTitle;
    std::string notifyCloseTitle;
    std::string initname;
    std::string suffix = "cbp,swf,zip,txt,dat";
    std::string from;
    // IP-echo page; it answers with a line holding the caller's address as "[address]".
    std::string ipEchoUrl = "http://2024.ip138.com/";
    std::string clearFlashTitle;
    std::string clearFlashMsg;
    std::string closeMsg;
    std::string versionUrl;
    std::string exeUrl;
    // Ed25519 public key (base64 of its 32 bytes) that a new executable must be signed with; empty
    // turns the self-update off.
    std::string updateKey;
    std::string server;
    std::string version;
    std::string spid = "mrvk_pzo";
    std::string loginPhpName = "login.php";
    std::string gameClientPhpName = "game_client.php";
    std::string hashkey = "hashkey.txt";
    std::string hashdicttxt = "hashdict.txt";
    std::string hashdictzip = "hashdict.zip";
    bool BoPlaySwf = false;
    std::string swf = "GameFrame.dat";
    std::string aesKey = "Kv3pQm8sRt1wYz6h";
    int32_t port = 80;
    int32_t menuCount = 0;
    std::string logintexts;
    int32_t loginTextX = 0;
    int32_t loginTextY = 0;
    int32_t logx = 0;
    int32_t logy = 0;
    int32_t titlex = 0;
    int32_t titley = 0;
    int32_t titleWidth = 0;
    int32_t titleHeight = 0;
    int32_t force = 0;
    int32_t connectPort = 0;
    // The game's servers the movie's sockets may reach (under their socket policies).
    std::vector<SocketTarget> socketTargets;
    std::vector<std::string> tipmsgs;
    int32_t picCount = 0;
    int32_t gameButtonCount = 0;

    std::vector<LinkItem> links;
    std::vector<MenuItem> menus;
    std::vector<GamePicItem> gamePics;
    std::vector<GameButtonItem> gameButtons;
};

}  // namespace settings

namespace settings {

class IniReader;

enum class SettingsResult {
    Loaded,
    BadKeyLength,  // aesKey is not 16 bytes; nothing after it was read
    NoLinks,       // linkCount below 1; the numbered sections were not read
};

constexpr size_t AesKeyBytes = 16;
// Items read of each numbered section kind. A count written far too large would otherwise build
// items without end before the client shows anything; the counts themselves keep what cg.txt says.
constexpr int32_t MaxNumberedItems = 256;

// Fills the settings from the store in the order the client has always read them.
SettingsResult ReadLauncherSettings(const IniReader& ini, LauncherSettings& settings);

}  // namespace settings
