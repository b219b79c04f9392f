#include "fallback/secours.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "commun/codage.h"
#include "files/ecriture.h"

namespace tessaro::secours {
namespace {

namespace fs = std::filesystem;

TEST(Navigateur, LigneDeCommande) {
    const FenetreNavigateur f{"file:///tmp/d.html", "/p/Fenetre", 1400, 900, true};
    const auto a = argumentsNavigateur("/usr/bin/chromium", f, false);
    ASSERT_GE(a.size(), 4u);
    EXPECT_EQ(a[0], "/usr/bin/chromium");
    EXPECT_EQ(a[1], "--app=file:///tmp/d.html");
    EXPECT_EQ(a[2], "--user-data-dir=/p/Fenetre");
    EXPECT_EQ(a.back(), "--start-maximized");
    for (const char* voulu : {"--window-size=1400,900", "--disable-background-networking", "--disable-component-update",
                              "--disable-sync", "--no-first-run", "--disable-notifications"})
        EXPECT_NE(std::find(a.begin(), a.end(), voulu), a.end()) << voulu;
    EXPECT_EQ(std::find(a.begin(), a.end(), "--no-sandbox"), a.end());

    const auto root = argumentsNavigateur("/usr/bin/chromium", {"u", "p", 980, 700, false}, true);
    EXPECT_NE(std::find(root.begin(), root.end(), "--no-sandbox"), root.end());
    EXPECT_EQ(std::find(root.begin(), root.end(), "--start-maximized"), root.end());
}

TEST(Navigateur, Horodatage1601) {
    // 1970-01-01 is 11,644,473,600 s after 1601-01-01.
    EXPECT_EQ(horodatageNavigateur(std::chrono::system_clock::time_point{}), "11644473600000000");
    EXPECT_EQ(horodatageNavigateur(std::chrono::system_clock::time_point{std::chrono::microseconds(1'700'000'000'123'456)}),
              "13344473600123456");
}

TEST(Navigateur, PreferencesGardeLesAutresEtRemplaceLOrigine) {
    auto p = nlohmann::json::parse(R"({
      "profile": {"content_settings": {"exceptions": {
        "media_stream_mic": {"https://autre.example:443,*": {"setting": 2}, "http://127.0.0.1:47831,*": {"setting": 2}},
        "popups": "pas un objet"}}, "name": "Moi"},
      "download": "pas un objet",
      "browser": {"x": 1}})");
    p = preferencesPreReglees(p, "http://127.0.0.1:47831,*", "123");
    const auto& ex = p["profile"]["content_settings"]["exceptions"];
    EXPECT_EQ(ex["media_stream_mic"]["https://autre.example:443,*"]["setting"], 2);
    EXPECT_EQ(ex["media_stream_mic"]["http://127.0.0.1:47831,*"], nlohmann::json({{"setting", 1}, {"last_modified", "123"}}));
    EXPECT_EQ(ex["popups"]["http://127.0.0.1:47831,*"]["setting"], 1);
    EXPECT_EQ(ex["notifications"]["http://127.0.0.1:47831,*"]["setting"], 2);
    EXPECT_EQ(ex.size(), 11u);
    EXPECT_EQ(p["profile"]["name"], "Moi");
    EXPECT_EQ(p["profile"]["password_manager_enabled"], false);
    EXPECT_EQ(p["translate"]["enabled"], false);
    EXPECT_EQ(p["download"], nlohmann::json({{"prompt_for_download", false}, {"directory_upgrade", true}}));
    EXPECT_EQ(p["credentials_enable_service"], false);
    EXPECT_EQ(p["browser"]["x"], 1);

    // A new port adds its origin beside the first.
    p = preferencesPreReglees(p, "http://127.0.0.1:47832,*", "124");
    EXPECT_EQ(p["profile"]["content_settings"]["exceptions"]["sound"].size(), 2u);
}

class Profil : public ::testing::Test {
protected:
    void SetUp() override {
        profil_ = fs::temp_directory_path() / ("tessaro-profil-" + std::to_string(::getpid()));
        fs::create_directories(profil_ / "Default" / "Sessions");
    }
    void TearDown() override { fs::remove_all(profil_); }
    std::string preferences() const { return lireFichier((profil_ / "Default" / "Preferences").string()).value_or(""); }
    fs::path profil_;
};

TEST_F(Profil, PreregleEcritLeFichierEtIgnoreLesUrlFichier) {
    preregleProfil(profil_.string(), "file:///tmp/demarrage-47831.html");
    EXPECT_FALSE(fs::exists(profil_ / "Default" / "Preferences"));
    ASSERT_TRUE(ecrireFichierSur((profil_ / "Default" / "Preferences").string(), "{pas du json"));
    preregleProfil(profil_.string(), "http://127.0.0.1:47831/");
    const auto p = nlohmann::json::parse(preferences());
    EXPECT_EQ(p["profile"]["content_settings"]["exceptions"]["clipboard"]["http://127.0.0.1:47831,*"]["setting"], 1);
}

TEST_F(Profil, EffacerLesSessions) {
    const fs::path d = profil_ / "Default";
    ASSERT_TRUE(ecrireFichierSur((d / "Sessions" / "Session_1").string(), "x"));
    for (const char* nom : {"Current Session", "Last Tabs", "Preferences"}) ASSERT_TRUE(ecrireFichierSur((d / nom).string(), "x"));
    effacerSessionsProfil(profil_.string());
    EXPECT_FALSE(fs::exists(d / "Sessions"));
    EXPECT_FALSE(fs::exists(d / "Current Session"));
    EXPECT_FALSE(fs::exists(d / "Last Tabs"));
    EXPECT_TRUE(fs::exists(d / "Preferences"));
    effacerSessionsProfil((profil_ / "absent").string());  // nothing there: nothing to do, no error
}

}  // namespace
}  // namespace tessaro::secours
