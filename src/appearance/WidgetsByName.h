#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <vector>

// The named widgets of some windows, found by one walk over their trees instead of one walk per
// name; each name lists its widgets in tree order. Valid while no widget is made, renamed or
// deleted.
class WidgetsByName {
public:
    explicit WidgetsByName(const std::vector<QWidget*>& windows) {
        for (QWidget* window : windows) {
            if (window == nullptr) continue;
            Add(window);
            for (QWidget* child : window->findChildren<QWidget*>())
                Add(child);
        }
    }
    const std::vector<QWidget*>& operator[](const QString& name) const {
        static const std::vector<QWidget*> none;
        const auto found = byName_.constFind(name);
        return found == byName_.constEnd() ? none : found.value();
    }
    void SetFixedHeight(const QString& name, int height) const {
        for (QWidget* widget : (*this)[name])
            widget->setFixedHeight(height);
    }
    void SetFixedWidth(const QString& name, int width) const {
        for (QWidget* widget : (*this)[name])
            widget->setFixedWidth(width);
    }

private:
    void Add(QWidget* widget) {
        const QString name = widget->objectName();
        if (!name.isEmpty()) byName_[name].push_back(widget);
    }
    QHash<QString, std::vector<QWidget*>> byName_;
};
