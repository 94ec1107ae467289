#pragma once

#include <QMainWindow>

// The main MDI frame of the program.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormMain(QWidget *AParent = nullptr);
};
