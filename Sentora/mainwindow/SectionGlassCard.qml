import QtQuick
import Sentora.Kit

// One titled section of a control page: the kit's glass card with its icon tile, title and
// subtitle and no button, its content given as children, with room to breathe.
GlassCard {
    padding: 24
}
