import QtQuick
import Sentora.Kit
import Sentora.MainWindow

// A page whose view has not joined the router yet shows its empty state.
EmptyState {
    required property MainWindowState mainState
    required property int page

    symbol: mainState.symbol(page)
    palette: mainState.palette(page)
    title: mainState.title(page)
    message: qsTr("This page is not part of this version of Sentora yet.")
}
