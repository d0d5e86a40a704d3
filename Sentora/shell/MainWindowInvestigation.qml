import QtQuick
import Sentora.Shell
import Sentora.Threats

// The main window's investigation sheet, made from this file only while a destination is
// investigated: a window that shows none loads none of the sheet's views.
Item {
    id: holder

    required property AppModel model

    function showDetailsAtEnd() { sheet.showDetailsAtEnd() }

    InvestigationSheet {
        id: sheet
        intel: holder.model.intel
        connections: holder.model.connections
        rules: holder.model.rules
        ai: holder.model.ai
        autopilot: holder.model.autopilot
        scheduler: holder.model.scheduler
        navigation: holder.model.navigation
        logos: holder.model.logos
    }
}
