#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <functional>

// A one-line edit with a label of its own placed above it: the label is a sibling widget (same
// parent), its left edge at the edit's and its bottom 3 pixels above the edit. It follows the
// edit's visibility and enabled state at once; its place and size are fitted when the edit is
// shown and whenever the edit moves or the label's text or font changes while they show (Qt
// tells a hidden widget nothing of its geometry until it is shown).
class TLabeledEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TLabeledEdit(QWidget* parent = nullptr);
    ~TLabeledEdit() override;

    // Shows or hides the label with the edit.
    void setVisible(bool visible) override;

    QLabel* EditLabel() const { return label_; }

    // Called for every typed character before it reaches the field; setting the key to QChar()
    // swallows it. Pasted text does not pass through here.
    std::function<void(QChar& key)> OnKeyPress;

    static constexpr int LabelSpacing = 3;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeLabel();
    void followParent();

    QPointer<QLabel> label_;
    QPointer<QWidget> watchedParent_;
};
