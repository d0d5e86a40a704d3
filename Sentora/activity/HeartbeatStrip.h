#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>

namespace sentora {

class ConnectionStore;

// One destination's last minute, painted from its heartbeat in the connection store. The store
// does not announce heartbeats: the strip reads its key's heartbeat whenever `beat` changes (the
// page ticks it once a second while the window is active) and whenever it is painted anew.
class HeartbeatStrip : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY inputsChanged)
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_PROPERTY(QString appKey READ appKey WRITE setAppKey NOTIFY inputsChanged)
    Q_PROPERTY(QString remote READ remote WRITE setRemote NOTIFY inputsChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY inputsChanged)
    Q_PROPERTY(int beat READ beat WRITE setBeat NOTIFY inputsChanged)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)

public:
    explicit HeartbeatStrip(QQuickItem* parent = nullptr);

    ConnectionStore* connections() const;
    void setConnections(ConnectionStore* connections);
    QString appKey() const { return appKey_; }
    void setAppKey(const QString& key);
    QString remote() const { return remote_; }
    void setRemote(const QString& remote);
    QColor tint() const { return tint_; }
    void setTint(const QColor& tint);
    int beat() const { return beat_; }
    void setBeat(int beat);
    QString label() const { return label_; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void inputsChanged();
    void labelChanged();

private:
    void changed();

    QPointer<ConnectionStore> connections_;
    QString appKey_;
    QString remote_;
    QColor tint_{167, 139, 250};
    int beat_ = 0;
    QString label_;
};

}  // namespace sentora
