#pragma once

// The About window's two-step dismissal: the first click or key release adds the second
// picture, the next one hides the window. The window forwards its events and shows what
// `shown()` says.

namespace kelmora {

class AboutState {
public:
    enum class Shown { TitlePicture, BothPictures, Hidden };

    Shown shown() const { return shown_; }
    // Key releases count only while it is set.
    bool bLoaded = false;

    // Every showing starts with the title picture alone.
    void showing() { shown_ = Shown::TitlePicture; }
    // Keys count from then on.
    void gotFocus() {
        bLoaded = true;
        showing();
    }
    void toggle() { shown_ = shown_ == Shown::TitlePicture ? Shown::BothPictures : Shown::Hidden; }
    void keyReleased() {
        if (bLoaded) toggle();
    }
    // The web link, and losing the focus, close the window whatever it shows.
    void hide() { shown_ = Shown::Hidden; }

private:
    Shown shown_ = Shown::TitlePicture;
};

}  // namespace kelmora
