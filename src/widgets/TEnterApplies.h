#pragma once

#include <QObject>

#include <functional>

// Enter in any box of a filter group applies the filter, as "Фильтр" does. The boxes pass on the
// Enter they do not use themselves (a line edit, a spin box, a closed drop-down list), so the
// group sees it; a list's open drop-down or a calendar keeps its own.
class TEnterApplies : public QObject
{
    Q_OBJECT

public:
    // Runs AApply on Enter in AGroup's boxes; the watcher lives as long as AGroup.
    static void Install(QWidget *AGroup, std::function<void()> AApply);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    TEnterApplies(QWidget *AGroup, std::function<void()> AApply);

    std::function<void()> FApply;
};
