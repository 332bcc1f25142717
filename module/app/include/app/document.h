#pragma once
#include "window/seams.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QMenu;

namespace zam::noah {
class Action;
class Connection;
class ModuleServer;
} // namespace zam::noah

namespace zam::window {
class frmvelaud;
}

namespace zam::app {

// What the document asks of the program that hosts it (Noah's part, played by main).
class NoahHost {
public:
    struct Registration {
        std::shared_ptr<noah::ModuleServer> server;
        std::shared_ptr<noah::Connection> connection;
        std::shared_ptr<noah::Action> action; // none when nothing is selected
        std::shared_ptr<void> other;
    };
    virtual ~NoahHost() = default;
    // Creates the module server and registers the module with its identifier; raises when
    // the platform refuses.
    virtual Registration createAndRegister() = 0;
};

// The module document: starts the program, answers Noah's events and ends the program. Its
// view is the host window with the "V&ost Tools" menu over SSPanel1.
class ZAMAudiometerUDMain : public QMainWindow {
public:
    ZAMAudiometerUDMain(window::WindowSeams seams, NoahHost& noahHost, QWidget* parent = nullptr);
    ~ZAMAudiometerUDMain() override;

    void UserDocument_Initialize();
    void openEXISTINGAction(int16_t flag = 0);
    void openNEWAction(int16_t flag = 0);
    void initializeNOAHObjects();
    void initializePROGRAM();
    void selectDateFormat();
    void showHelp();
    void mnuYear_Click(int index);
    void mnuHelp_Click() { showHelp(); }
    void mnuAbout_Click();
    void mnuPrintSettings_Click();
    void ModSvr_ActionAdded(int32_t, int32_t) {}
    void ModSvr_ActionUpdated(int32_t, int32_t) {}
    void ModSvr_ActionRemoved(int32_t, int32_t);
    void ModSvr_ClientUpdated();
    void ModSvr_SafeToClose(int16_t& a, int16_t& b);
    void ModSvr_SessionRemoved(int32_t index);
    void UserDocument_Resize();
    void UserDocument_Terminate();

    // The main window while it is loaded, else none.
    window::frmvelaud* mainWindow() const { return mainWindow_; }
    bool registered() const { return ModSvr != nullptr; }
    bool terminated() const { return terminated_; }
    // Called when the host window is closed (Noah closing the module).
    std::function<void()> onHostClose;

    // Members of the document.
    std::shared_ptr<noah::ModuleServer> ModSvr;
    std::shared_ptr<noah::Connection> moduleConnection;
    bool bActionAdded = false;
    bool chkSaveOnExit = false;
    QFrame* SSPanel1 = nullptr;
    QMenu* mnuVost = nullptr;
    QMenu* mnuSettings = nullptr;
    QAction* mnuPrintSettings = nullptr;
    QMenu* mnuDateTime = nullptr;
    QMenu* mnuDateFormat = nullptr;
    std::array<QAction*, 6> mnuYear{};
    QAction* mnuTimeformat = nullptr;
    QMenu* mnuHelpTool = nullptr;
    QAction* mnuKorvaComm = nullptr;
    QAction* mnuHelp = nullptr;
    QAction* mnuAbout = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    void buildMenus();
    void loadMainWindow();
    void showMainWindow();
    void checkDateFormatItem();
    void dropRemovedAction();

    window::WindowSeams seams_;
    NoahHost& noahHost_;
    window::frmvelaud* mainWindow_ = nullptr;
    bool terminated_ = false;
    bool picturesChecked_ = false;
};

// The date formats of the menu items 0 to 5.
inline constexpr const char* kDateFormats[6] = {"mmm dd yyyy", "dd mmm yyyy", "yyyy mmm dd",
                                                "mm/dd/yyyy",  "dd/mm/yyyy",  "yyyy/mm/dd"};

} // namespace zam::app
