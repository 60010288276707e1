#pragma once
// The search panel at work: choosing a kind and its positions, starting and stopping the
// formula search, the results list (sorting, picking), and handing a found formula to its
// plan tab.

#include "search/resultsort.h"

#include <QObject>

#include <memory>

class QTimer;
class QTreeWidgetItem;

namespace ql::engine::search {
class SearchLoop;
}

namespace ql::ui {

class MainWindow;
class SearchPanel;

class SearchController : public QObject {
    Q_OBJECT
public:
    explicit SearchController(MainWindow &window);
    ~SearchController() override;

    void selectSearchKind();
    void applySearchPosition();
    void toggleSearch();
    // The search-stop action of a new draw.
    void stopSearch();
    bool running() const;
    void sortResults(int column);
    void useCurrentFormula();
    void searchFromPlanTab(int tab);

private:
    void showNewRows();
    void drainResults();

    MainWindow &m_window;
    SearchPanel *m_panel;
    std::unique_ptr<engine::search::SearchLoop> m_loop;
    QTimer *m_poll;
    engine::search::SortDirection m_sort;
    int m_arrowColumn = -1;
    bool m_arrowUp = false;
};

}  // namespace ql::ui
