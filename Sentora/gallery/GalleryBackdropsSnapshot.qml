GalleryWindow {
    page: "backdrops"
}
