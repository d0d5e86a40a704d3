GalleryWindow {
    page: "icons"
}
