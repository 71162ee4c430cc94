#pragma once

#include <gtest/gtest.h>

#include <QApplication>

// A test with its own application object, gone before Qt's own statics.
class QtApp : public testing::Test {
    int argc = 1;
    char name[8] = "vantrel";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
};
