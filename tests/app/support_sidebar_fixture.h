#pragma once

// The sidebar's controller on a stand-in window, a pointer the test moves and timers on a manual clock.

#include "app/zavik_sidebar_controller.h"
#include "store/support_store_fixture.h"

#include <QDir>
#include <QPointer>

class FakePanel : public SidebarPanel {
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF &frame) override { m_frame = frame; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    bool isVisible() const override { return visible; }
    void setOverFullscreen(bool value) override { overFullscreen = value; }
    void setInputRegion(const QRegion &value) override { region = value; }
    bool cutsToPaintedRegion() const override { return true; }
    void setPaintedRegion(const QRegion &value) override { painted = value; }
    void raise() override { ++raises; }
    QWindow *window() const override { return ownWindow; }

    QRectF m_frame;
    bool visible = false;
    bool overFullscreen = false;
    QRegion region;
    QRegion painted;
    int raises = 0;
    QWindow *ownWindow = nullptr;
};

const SidebarScreen laptop{QStringLiteral("eDP-1"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)};
const SidebarScreen monitor{QStringLiteral("HDMI-1"), QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)};

const QPointF onCollapsedNotch{350, 70};
const QPointF empty{20, 300};

// A started store whose onboarding is done and sidebar switched on, docked right at mid-height.
struct SidebarFixture {
    StoreFixture fixture;
    ZavikStore &store = *fixture.store;
    QPointF pointer{10, 10};
    SidebarScreenList screens{{laptop}, std::nullopt, 0};
    bool windowSystem = true;
    FakePanel *panel = nullptr;
    int trashRefreshes = 0;
    int volumeReads = 0;
    QList<AppSection> shownSections;
    bool previewsActivity = false;
    ZavikSidebarController controller{ZavikSidebarDependencies{
        &store,
        fixture.time.timers(),
        fixture.time.clock(),
        [this] { return pointer; },
        [this] { return screens; },
        [this] { return windowSystem; },
        [this](ZavikSidebarController &) {
            auto made = std::make_unique<FakePanel>();
            panel = made.get();
            return std::unique_ptr<SidebarPanel>(std::move(made));
        },
        [this] {
            ++volumeReads;
            return std::optional(SidebarVolumeUsage{1000, 250});
        },
        [this](ZavikStore &) { ++trashRefreshes; },
        [this](AppSection section) { shownSections.append(section); },
        previewsActivity,
    }};

    explicit SidebarFixture(bool onboarded = true, bool previews = false) : previewsActivity(previews)
    {
        store.startUp();
        store.setAppLanguage(ZavikLanguage::english);
        store.setHasCompletedPermissionOnboarding(onboarded);
        store.setSidebarEnabled(true);
    }
    // A point given in the panel's own coordinates, on the screen.
    void pointAt(QPointF local) { pointer = panel->frame().topLeft() + local; }
    void advance(qint64 milliseconds) { fixture.time.advance(milliseconds); }
    // Shown with the pointer far away, then brought over the panel: one slow tick later the poll is fast.
    void showAndApproach()
    {
        controller.syncFromStore();
        pointAt(empty);
        advance(200);
    }
    QString folder(const QString &name)
    {
        QDir(fixture.root.path()).mkpath(name);
        return QDir(fixture.root.path()).filePath(name);
    }
};
