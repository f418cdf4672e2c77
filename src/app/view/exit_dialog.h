#pragma once

#include <functional>

class QDialog;
class QWidget;

// Asks whether to leave the program. `done` gets true only for the "yes" button; closing the
// dialog any other way is a no. Returns at once.
QDialog *showExitDialog(QWidget *parent, std::function<void(bool)> done);
