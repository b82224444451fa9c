#pragma once
// The QApplication the real-window tests share: the offscreen platform at a
// scale of 1, so that they run without a display and pixels are the model's.

#include <QtWidgets/QApplication>

#include <cstdlib>

inline void StartOffscreenApplication() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_SCALE_FACTOR", "1", 1);
    static int argc = 1;
    static char name[] = "vxtest";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}
