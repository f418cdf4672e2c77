#pragma once

#include <QString>

class Launcher;
class QDialog;
class QWidget;

// Announces a newer release in a modal dialog that holds the update banner; the banner's close
// button (or Escape) closes the dialog. Returns at once.
QDialog *showUpdateDialog(QWidget *parent, const QString &version, const QString &url, Launcher &launcher);
