#pragma once

#include <QObject>

#include "shell/AppActivity.h"

namespace sentora {

// The application is active while one of its windows has the focus.
class QtAppActivity final : public QObject, public AppActivity {
    Q_OBJECT

public:
    QtAppActivity();

    // AppActivity
    bool isActive() const override;
    void setOnChange(std::function<void()> handler) override { onChange_ = std::move(handler); }

private:
    std::function<void()> onChange_;
};

}  // namespace sentora
