GalleryWindow {
    page: "tiles"
}
