// A list of paths that takes the width its layout gives it, however long its paths and its notes are: an
// editor in a Wine prefix deep in the file system would otherwise widen the window past the screen. A path
// that does not fit is cut in its middle, where its start and its end (the program, …/Desk.exe) stay in
// view, and the whole path is in the tooltip; so is the note shown in place of an entry (the placeholder),
// which names a path as well.
#pragma once

#include <QComboBox>
#include <QStringList>

class CPathComboBox final : public QComboBox {
public:
    explicit CPathComboBox(QWidget* parent = nullptr);

    // Lines the tooltip shows below the chosen path (what the list does not offer, and why).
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
