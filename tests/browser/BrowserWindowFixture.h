#pragma once

#include "app/AppTestSupport.h"
#include "app/frame/BrowserPage.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QLineEdit>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// The shown main window of a scratch user, with real folders made in a temporary folder.
struct BrowserWindowFixture {
    app_test::ScratchUser user;
    testing_support::TempFolder fx;
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();

    StringGrid& history() { return form->state.navigation.StringGridSessionHistory; }
    std::string Location() { return form->browser->EditOpenIn->text().toStdString(); }
    // The folder fx/name/, made when missing.
    std::string Folder(const std::string& name) {
        const std::string path = fx.path() + name + "/";
        std::filesystem::create_directories(path);
        return path;
    }
    void Trigger(const char* name) {
        QAction* item = form->designed.Get<QAction>(name);
        ASSERT_NE(item, nullptr) << name;
        item->trigger();
    }
};
