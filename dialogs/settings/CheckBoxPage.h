#pragma once

#include "store/settings/SettingsFile.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QLayout;

// A page of the settings sheet made of check boxes, each bound to one yes/no field of the
// settings record. A box is ticked when its field is set and sets or clears it; an inverted box
// is ticked when its field is clear. Each box is named after the field's key in the settings
// file. The page reads the record when it is first shown and writes only then.
class CheckBoxPage : public QWidget
{
public:
    struct Binding
    {
        const char* key;  // the field's key in the settings file, also the box's object name
        const char* text; // a window text, in Japanese
        bool SettingsRecord::*field;
        bool inverted = false;
    };

    CheckBoxPage(const QString& title, const QList<Binding>& bindings, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    // Sets the boxes from the record; from then on the page counts as shown.
    virtual void load(const SettingsRecord& record);
    bool isLoaded() const { return m_loaded; }
    // Sets each bound key from its box; nothing when the page was never shown.
    virtual void store(SettingsRecord& record) const;

protected:
    QCheckBox* boxOf(const char* key) const;
    // Adds a control of a page's own below the check boxes.
    void addBelowBoxes(QLayout* row);
    // The record as it was when the page was shown.
    const SettingsRecord& loaded() const { return m_record; }

private:
    QString m_title;
    QList<Binding> m_bindings;
    QList<QCheckBox*> m_boxes; // parallel to m_bindings
    SettingsRecord m_record;
    bool m_loaded = false;
};
