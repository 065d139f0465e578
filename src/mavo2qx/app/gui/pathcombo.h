// A list of paths that takes the width its layout gives it, however long its paths and its notes are: an
// editor in a Wine prefix deep in the file system would otherwise widen the window past the screen. A path
// that does not fit is cut in its middle, where its start and its end (the program, …/Desk.exe) stay in
// view, and the whole path is in the tooltip; so is the note shown in place of an entry (the placeholder),
// which names a path as well. Notes stand in the open list too, below the paths, where they are read
// without a tooltip (a touch panel shows none) and cannot be chosen.
#pragma once

#include <QComboBox>
#include <QStringList>

class CPathComboBox final : public QComboBox {
public:
    explicit CPathComboBox(QWidget* parent = nullptr);

    // Lines that say what the list does not offer, and why: entries of the open list below the paths,
    // which cannot be chosen, and lines of the tooltip below the chosen path. They replace the notes set
    // before.
    void SetNotes(const QStringList& notes);

    // The width of `minimumContentsLength` characters and an icon, as the list's policy says, whatever
    // its placeholder: QComboBox widens itself to a placeholder, which is cut here like a path.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateToolTip();
    // `hint` with the width the list's policy asks for.
    QSize WithPolicyWidth(QSize hint) const;

    QStringList m_notes;
};
