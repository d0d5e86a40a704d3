GalleryWindow {
    page: "glass"
}
