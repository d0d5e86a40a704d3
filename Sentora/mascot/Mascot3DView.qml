import QtQuick
import QtQuick3D
import Sentora.Kit
import Sentora.Mascot

// One 3D mascot figure: the tray head made solid, with eyes that follow the pointer, two arms
// that wave and the mood's accent at its top right. The view computes every pose; this scene only
// draws them. A view of its own per figure, so two figures never move together.
MascotView {
    id: view

    WindowVisibilityReader { id: visibility }
    windowVisible: visibility.windowVisible

    View3D {
        anchors.fill: parent
        visible: view.loaded
        camera: camera
        environment: SceneEnvironment {
            backgroundMode: SceneEnvironment.Transparent
            antialiasingMode: SceneEnvironment.MSAA
            antialiasingQuality: SceneEnvironment.Medium
        }

        PerspectiveCamera {
            id: camera
            objectName: "VigilaMascotCamera"
            position: Qt.vector3d(0, 0.05, 6.4)
            fieldOfView: 30
            clipNear: 0.1
            clipFar: 50
        }
        // A key light from the upper left, a fill from the right, and soft light everywhere.
        DirectionalLight {
            eulerRotation: Qt.vector3d(-34.4, -28.6, 0)
            brightness: 0.9
            ambientColor: Qt.rgba(0.35, 0.35, 0.35, 1)
        }
        DirectionalLight {
            eulerRotation: Qt.vector3d(-11.5, 40.1, 0)
            brightness: 0.35
        }

        // The figure's nodes exist only while there is a figure: the view lasts as long as its
        // window, and without a figure it should cost as little as it can.
        Loader3D {
            active: view.loaded
            sourceComponent: Node {
                objectName: "VigilaMascotStage"
                position: view.stagePosition
                eulerRotation: view.stageRotation
                scale: view.stageScale

                Node {
                    objectName: "MascotBody"
                    position: view.bodyPosition
                    scale: view.bodyScale

                    Model {
                        objectName: "Head"
                        geometry: MascotShapeGeometry { part: "head" }
                        materials: PrincipledMaterial {
                            baseColor: view.bodyColor
                            roughness: 0.38
                            metalness: 0.0
                            clearcoatAmount: 0.4
                        }
                    }
                    Model {
                        objectName: "Accent"
                        geometry: MascotShapeGeometry { part: view.accent }
                        materials: PrincipledMaterial {
                            baseColor: view.accentColor
                            emissiveFactor: Qt.vector3d(0.35, 0.35, 0.35)
                            roughness: 0.3
                        }
                    }
                    Model {
                        objectName: "LookLeft"
                        source: "#Sphere"
                        position: view.leftEye.plus(view.eyeShift)
                        scale: view.eyeScale
                        materials: eyeMaterial
                    }
                    Model {
                        objectName: "LookRight"
                        source: "#Sphere"
                        position: view.rightEye.plus(view.eyeShift)
                        scale: view.eyeScale
                        materials: eyeMaterial
                    }
                    PrincipledMaterial {
                        id: eyeMaterial
                        baseColor: view.eyeColor
                        roughness: 0.15
                    }

                    Node {
                        objectName: "ArmWave_R"
                        position: view.rightShoulder
                        eulerRotation: view.rightArmRotation
                        Model {
                            source: "#Sphere"
                            position: view.handOffset
                            eulerRotation: Qt.vector3d(0, 0, 25)
                            scale: view.armSize
                            materials: armMaterial
                        }
                    }
                    Node {
                        objectName: "ArmWave_L"
                        position: view.leftShoulder
                        eulerRotation: view.leftArmRotation
                        Model {
                            source: "#Sphere"
                            position: Qt.vector3d(-view.handOffset.x, view.handOffset.y, view.handOffset.z)
                            eulerRotation: Qt.vector3d(0, 0, -25)
                            scale: view.armSize
                            materials: armMaterial
                        }
                    }
                    PrincipledMaterial {
                        id: armMaterial
                        baseColor: view.bodyColor
                        roughness: 0.4
                    }
                }
            }
        }
    }
}
