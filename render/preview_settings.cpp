// placeholder until the preview engine lands
