/*
 * Creates the QApplication that runModule needs and returns its result.
 */
#include "app/run.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return zam::app::runModule();
}
