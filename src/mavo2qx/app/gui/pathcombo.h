// A list of paths that takes the width its layout gives it, however long its paths are: an editor in a
// Wine prefix deep in the file system would otherwise widen the window past the screen. A path that does
// not fit is cut in its middle, where its start and its end (the program, …/Desk.exe) stay in view, and
// the whole path is in the tooltip.
#pragma once

#include <QComboBox>
#include <QStringList>

class CPathComboBox final : public QComboBox {
public:
    explicit CPathComboBox(QWidget* parent = nullptr);

    // Lines the tooltip shows below the chosen path (what the list does not offer, and why).
    void SetNotes(const QStringList& notes);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateToolTip();

    QStringList m_notes;
};
