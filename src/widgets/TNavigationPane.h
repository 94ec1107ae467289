#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// An Outlook-style navigation pane: the open group's caption on top, its links below, and a
// button per group at the bottom. One group is open at a time. Each link is bound to an action
// and follows its caption, icon, enabled and visible state.
class TNavigationPane : public QWidget
{
    Q_OBJECT

public:
    explicit TNavigationPane(QWidget *AParent = nullptr);

    // Adds a group at the end and returns its index; the first group added is opened.
    int AddGroup(const QString &ACaption);
    void AddLink(int AGroup, QAction *AAction);
    void AddSeparator(int AGroup);

    int GroupCount() const { return FGroups.size(); }
    QString GroupCaption(int AGroup) const;
    // The actions of a group's links in order; nullptr stands for a separator.
    QList<QAction *> GroupLinks(int AGroup) const;
    // The button that shows the link of AAction in AGroup, or nullptr.
    QAbstractButton *LinkButton(int AGroup, QAction *AAction) const;
    QToolButton *GroupButton(int AGroup) const;

    int OpenGroup() const { return FOpenGroup; }
    void SetOpenGroup(int AGroup);

signals:
    void OpenGroupChanged(int AGroup);

private:
    struct TGroup
    {
        QString Caption;
        QWidget *Page = nullptr;
        QVBoxLayout *Links = nullptr;
        QToolButton *Button = nullptr;
        QList<QAction *> Actions;
        QList<QAbstractButton *> LinkButtons;
    };

    QLabel *FCaption = nullptr;
    QStackedWidget *FPages = nullptr;
    QVBoxLayout *FButtons = nullptr;
    QButtonGroup *FButtonGroup = nullptr;
    QList<TGroup> FGroups;
    int FOpenGroup = -1;
};
