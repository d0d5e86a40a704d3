GalleryWindow {
    page: "empty"
}
