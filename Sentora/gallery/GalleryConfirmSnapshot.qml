GalleryWindow {
    page: "controls"
    asking: true
}
